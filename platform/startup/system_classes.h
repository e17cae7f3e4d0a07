/*
 * system_classes.h - the window classes the system provides: the dialog
 * class "#32770" and the controls "static", "edit" and "button".
 *
 * Start-up registers them before WinMain, and the test main before the
 * tests, so a program finds them whether it makes a dialog or names a
 * control in CreateWindowEx.  The common controls come with
 * InitCommonControlsEx instead, as on the device.
 */
#ifndef WCE_STARTUP_SYSTEM_CLASSES_H
#define WCE_STARTUP_SYSTEM_CLASSES_H

namespace wce
{

void RegisterSystemClasses();

} // namespace wce

#endif
