// System colours: the classic palette.  Indexes are accepted with and
// without the system-colour flag that Windows CE puts on them.  The brushes
// of GetSysColorBrush are made once and are never deleted.
#include "gdi/objects.h"

#include <array>

namespace
{

constexpr int ColourCount = 27;

constexpr std::array<COLORREF, ColourCount> Colours = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(192, 192, 192), // COLOR_STATIC
    RGB(0, 0, 0),       // COLOR_STATICTEXT
};

int Normalise(int index)
{
    index &= ~SYS_COLOR_INDEX_FLAG;
    return (index >= 0 && index < ColourCount) ? index : -1;
}

} // namespace

WINAPI_BEGIN

DWORD WINAPI GetSysColor(int nIndex)
{
    int index = Normalise(nIndex);
    return index < 0 ? 0 : Colours[static_cast<size_t>(index)];
}

HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    static std::array<HBRUSH, ColourCount> brushes = [] {
        std::array<HBRUSH, ColourCount> made{};
        for (int i = 0; i < ColourCount; ++i) {
            wce::gdi::GdiObject brush;
            brush.type = OBJ_BRUSH;
            brush.brush = LOGBRUSH{BS_SOLID, Colours[static_cast<size_t>(i)], 0};
            made[static_cast<size_t>(i)] = static_cast<HBRUSH>(wce::gdi::PermanentObject(brush));
        }
        return made;
    }();
    int index = Normalise(nIndex);
    return index < 0 ? nullptr : brushes[static_cast<size_t>(index)];
}

WINAPI_END
