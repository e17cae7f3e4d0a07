/*
 * screen_pixels.h - pixels of the screen the program draws on (the X
 * display Wine runs on), and of icons drawn by the driver for comparison.
 */
#ifndef WIN32_DRIVER_SCREEN_PIXELS_H
#define WIN32_DRIVER_SCREEN_PIXELS_H

#include <windows.h>

#include <string>
#include <vector>

namespace wce::driver::win32
{

class ScreenPixels
{
  public:
    ScreenPixels(int width, int height);
    ~ScreenPixels();
    ScreenPixels(const ScreenPixels &) = delete;
    ScreenPixels &operator=(const ScreenPixels &) = delete;

    // 0x00RRGGBB, row by row from the top.
    std::vector<DWORD> FromScreen(int x, int y);
    std::vector<DWORD> FromIcon(HICON icon, DWORD background);

  private:
    std::vector<DWORD> Copy();

    int m_width;
    int m_height;
    HDC m_screen;
    HDC m_memory;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    void *m_bits = nullptr;
};

// Writes the window as it shows on the screen into a BMP file.
bool SaveWindowImage(HWND window, const std::wstring &path);

} // namespace wce::driver::win32

#endif
