/*
 * controls.h - registration of the built-in control classes.  Each
 * control lives in its own file; start-up registers them
 * (startup/system_classes.cpp).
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
