// MessageBeep: the attached display makes the sound, if it can.
#include "window/display.h"

WINAPI_BEGIN

BOOL WINAPI MessageBeep(UINT)
{
    if (wce::Display *display = wce::CurrentDisplay())
        display->Beep();
    return TRUE;
}

WINAPI_END
