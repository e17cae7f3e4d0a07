/*
 * system_classes.h - the window classes the system provides: the dialog
 * class "#32770" and the controls "static", "edit" and "button".
 *
 * RegisterSystemClasses registers whichever of them is missing; the
 * dialog manager calls it before it creates a dialog, and the window
 * system may call it when a class lookup fails, so a program that
 * creates a control directly finds it too.
 */
#ifndef WCE_DIALOG_SYSTEM_CLASSES_H
#define WCE_DIALOG_SYSTEM_CLASSES_H

namespace wce
{

void RegisterSystemClasses();

} // namespace wce

#endif
