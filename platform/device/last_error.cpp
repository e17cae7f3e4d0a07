// The calling thread's last error code, as every service of the device
// sets it.
#include <windows.h>

namespace
{
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

WINAPI_BEGIN

DWORD WINAPI GetLastError(void)
{
    return t_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

WINAPI_END
