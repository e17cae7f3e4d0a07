// The system font, as Windows CE makes it: from the values of the registry
// key HKEY_LOCAL_MACHINE\System\GDI\SysFnt when the device has them, each
// value it lacks taken from the defaults Windows CE documents for it:
//
//   Nm       REG_SZ     the face name                  "Tahoma"
//   Ht       REG_DWORD  the height                     14 (0xE)
//   HtInPts  REG_DWORD  1: Ht in hundredths of a point 0
//   It       REG_DWORD  1: italic                      0
//   Wt       REG_DWORD  the weight                     400 (0x190)
//   CS       REG_DWORD  the character set              0 (ANSI_CHARSET)
//
// Ht is in pixels, either sign as lfHeight takes it (positive: the cell
// height, negative: the em); with HtInPts 1 it is a positive size in
// hundredths of a point, scaled to the device's pixels per inch (an em
// size).  The font has no width (lfWidth 0): it is drawn at the face's own
// advances.  The key is read when GDI first needs its stock objects, and
// nothing is written: a device without the key keeps a registry without it.
#include "gdi/objects.h"

#include "crt/utf8.h"

namespace wce::gdi
{

namespace
{

constexpr LONG DefaultHeight = 0xE;
constexpr LONG DefaultWeight = 0x190;
constexpr const char16_t *DefaultFace = u"Tahoma";

bool ReadDword(HKEY key, const char16_t *name, DWORD *value)
{
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

// The face name, if the key holds a text that fits a LOGFONT's face.
bool ReadFace(HKEY key, char16_t (&face)[LF_FACESIZE])
{
    char16_t text[LF_FACESIZE] = {};
    DWORD type = 0;
    DWORD size = sizeof text - sizeof(char16_t);
    if (RegQueryValueExW(key, u"Nm", nullptr, &type, reinterpret_cast<BYTE *>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || text[0] == u'\0')
        return false;
    CopyUnits(face, text, LF_FACESIZE);
    return true;
}

} // namespace

LOGFONTW SystemFont(int pixelsPerInch)
{
    LOGFONTW lf{};
    lf.lfHeight = DefaultHeight;
    lf.lfWeight = DefaultWeight;
    lf.lfCharSet = ANSI_CHARSET;
    CopyUnits(lf.lfFaceName, DefaultFace, LF_FACESIZE);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI\\SysFnt", 0, 0, &key) != ERROR_SUCCESS)
        return lf;
    ReadFace(key, lf.lfFaceName);
    DWORD value = 0;
    DWORD inPoints = 0;
    ReadDword(key, u"HtInPts", &inPoints);
    if (ReadDword(key, u"Ht", &value)) {
        auto height = static_cast<LONG>(value);
        if (inPoints == 1 && height > 0)
            lf.lfHeight = -MulDiv(height, pixelsPerInch, 7200);
        else if (inPoints != 1 && height != 0)
            lf.lfHeight = height;
    }
    if (ReadDword(key, u"It", &value))
        lf.lfItalic = value ? TRUE : FALSE;
    if (ReadDword(key, u"Wt", &value) && value <= 1000)
        lf.lfWeight = static_cast<LONG>(value);
    if (ReadDword(key, u"CS", &value) && value <= 0xFF)
        lf.lfCharSet = static_cast<BYTE>(value);
    RegCloseKey(key);
    return lf;
}

} // namespace wce::gdi
