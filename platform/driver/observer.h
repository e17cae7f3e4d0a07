/*
 * observer.h - the observation lines of a scenario.  What they print comes
 * from what a user sees on the screen, read through the public API as UI
 * automation reads it (window texts, list view messages, the registry);
 * only gdiobjects and labelfont ask the layer's diagnostics.
 */
#ifndef WCE_DRIVER_OBSERVER_H
#define WCE_DRIVER_OBSERVER_H

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace wce::driver
{

struct Observation {
    std::vector<std::string> lines;
    std::optional<std::string> error;
};

namespace observe
{
Observation Show();
Observation Registry();
Observation Active();
Observation Focus();
Observation LabelFont(long id);
Observation Geometry();
Observation GdiObjects();
Observation View();
} // namespace observe

// The two lines of `answer`: owner, caption, icon and text of a message box.
std::vector<std::string> DescribeMessageBox(HWND box);

} // namespace wce::driver

#endif
