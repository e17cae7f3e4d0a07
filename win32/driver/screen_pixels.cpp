/*
 * Copies pixels from the screen, or from an icon drawn off screen, through one 32-bit bitmap that
 * GDI draws into and the code reads as plain memory. The constructor builds the bitmap and its
 * device context, FromScreen and FromIcon fill it, and Copy returns a separate vector, so a later
 * capture leaves earlier results alone. SaveWindowImage uses such an object to write a window's
 * rectangle as a BMP file.
 */
#include "screen_pixels.h"

#include <fstream>

namespace wce::driver::win32
{

ScreenPixels::ScreenPixels(int width, int height) : m_width(width), m_height(height)
{
    m_screen = GetDC(nullptr);
    m_memory = CreateCompatibleDC(m_screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so pixel (x, y) is at index y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(m_memory, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_old = SelectObject(m_memory, m_bitmap);
}

ScreenPixels::~ScreenPixels()
{
    // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
    SelectObject(m_memory, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_memory);
    ReleaseDC(nullptr, m_screen);
}

std::vector<DWORD> ScreenPixels::FromScreen(int x, int y)
{
    BitBlt(m_memory, 0, 0, m_width, m_height, m_screen, x, y, SRCCOPY);
    return Copy();
}

std::vector<DWORD> ScreenPixels::FromIcon(HICON icon, DWORD background)
{
    auto *bits = static_cast<DWORD *>(m_bits);
    for (int i = 0; i < m_width * m_height; ++i)
        bits[i] = background;
    DrawIconEx(m_memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return Copy();
}

std::vector<DWORD> ScreenPixels::Copy()
{
    // GDI may batch drawing calls; the flush completes them before the memory is read directly.
    GdiFlush();
    auto *bits = static_cast<DWORD *>(m_bits);
    std::vector<DWORD> out(bits, bits + m_width * m_height);
    for (DWORD &pixel : out)
        pixel &= 0xFFFFFF;
    return out;
}

bool SaveWindowImage(HWND window, const std::wstring &path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rect = {};
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    ScreenPixels pixels(width, height);
    std::vector<DWORD> image = pixels.FromScreen(rect.left, rect.top);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    DWORD pixelBytes = static_cast<DWORD>(image.size() * sizeof(DWORD));
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42; // "BM"
    // Rows of 32-bit pixels need no padding. A 2 by 3 image has 24 pixel bytes, starting at 14 +
    // 40 = 54, which makes a file of 78 bytes.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + pixelBytes;

    std::ofstream file(path.c_str(), std::ios::binary);
    file.write(reinterpret_cast<const char *>(&header), sizeof header);
    file.write(reinterpret_cast<const char *>(&info), sizeof info);
    file.write(reinterpret_cast<const char *>(image.data()), pixelBytes);
    return static_cast<bool>(file);
}

} // namespace wce::driver::win32
