/*
 * windows.h - the Windows CE API subset that Ferrowyn's layer provides on
 * Linux.  The program includes it exactly as it would on the device; the
 * resource compiler includes it too, so everything a resource script can
 * use is a plain #define outside the RC_INVOKED guard.
 */
#ifndef FERROWYN_WINDOWS_H
#define FERROWYN_WINDOWS_H

#ifndef UNICODE
#define UNICODE
#endif

#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <winreg.h>
#include <wingdi.h>
#include <winuser.h>
#include <winver.h>

#endif /* FERROWYN_WINDOWS_H */
