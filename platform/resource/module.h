/*
 * module.h - the program's module as the resource service sees it.
 *
 * On the device the loader maps the executable and its resources come
 * with it; here start-up hands the compiled resource file (.res bytes)
 * to RegisterModule, and the handle it returns is the instance that
 * WinMain receives and GetModuleHandleW(NULL) reports.
 */
#ifndef WCE_RESOURCE_MODULE_H
#define WCE_RESOURCE_MODULE_H

#include <windows.h>

#include <cstddef>

namespace wce::resource
{

// Registers the resources of one module and returns its instance handle,
// or NULL when the bytes are not a well-formed .res file.  The bytes are
// copied.  Registering the same buffer again returns the same handle.  The
// first module registered is the process's own: GetModuleHandleW(NULL),
// and FindResource and friends given a NULL module, mean that one.
HINSTANCE RegisterModule(const void *res, size_t size);

} // namespace wce::resource

#endif
