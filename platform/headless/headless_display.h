/*
 * headless_display.h - the display of a program that has neither a
 * terminal nor a scenario: it keeps the screen and ends every wait at
 * once, saying that no input will come, so the message loop ends the
 * process instead of hanging.
 */
#ifndef WCE_HEADLESS_HEADLESS_DISPLAY_H
#define WCE_HEADLESS_HEADLESS_DISPLAY_H

#include "window/display.h"

#include <memory>

namespace wce
{

std::unique_ptr<Display> MakeHeadlessDisplay(SIZE size = SIZE{640, 480});

} // namespace wce

#endif
