// System metrics of a cell display: the screen's size and the sizes of
// the parts of a window and of icons, in cells.
#include "gdi/screen.h"

WINAPI_BEGIN

int WINAPI GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXSCREEN:
        return wce::TheScreen().Width();
    case SM_CYSCREEN:
        return wce::TheScreen().Height();
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
    case SM_CYHSCROLL:
    case SM_CYCAPTION:
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXEDGE:
    case SM_CYEDGE:
    case SM_CYSMICON:
        return 1;
    case SM_CXSMICON:
        return 3;
    case SM_CXICON:
        return 4;
    case SM_CYICON:
        return 2;
    default:
        return 0;
    }
}

WINAPI_END
