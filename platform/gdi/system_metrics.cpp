// System metrics of the device's screen: its size and the sizes of the
// parts of a window and of icons, in pixels.
#include "gdi/surface.h"

WINAPI_BEGIN

// The sizes of the device's screen elements at 96 pixels per inch, those
// that grow with the resolution scaled to the device's LOGPIXELSY.  They
// are the figures of the classic Windows look, which Wine draws too.  The
// resolution is read once: the window system asks for these sizes all the
// time, and a device's screen keeps its resolution while a program runs.
int WINAPI GetSystemMetrics(int nIndex)
{
    static const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    auto scaled = [](int pixels) { return MulDiv(pixels, dpi, 96); };
    switch (nIndex) {
    case SM_CXSCREEN:
        return wce::TheSurface().Width();
    case SM_CYSCREEN:
        return wce::TheSurface().Height();
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
    case SM_CYHSCROLL:
        return scaled(16);
    case SM_CYCAPTION:
        return scaled(18) + 1;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return scaled(16);
    case SM_CXICON:
    case SM_CYICON:
        return scaled(32);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return scaled(13);
    default:
        return 0;
    }
}

WINAPI_END
