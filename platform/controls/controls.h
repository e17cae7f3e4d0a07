/*
 * controls.h - registration of the built-in control classes.  Each
 * control lives in its own file; RegisterSystemClasses (dialog/) calls
 * these when the classes are missing.
 */
#ifndef WCE_CONTROLS_CONTROLS_H
#define WCE_CONTROLS_CONTROLS_H

namespace wce::controls
{

void RegisterStaticClass();
void RegisterEditClass();
void RegisterButtonClass();

} // namespace wce::controls

#endif
