/*
 * status_strip.h - the status line of the desktop window, under the
 * device's screen: the text the terminal shows on its last line
 * (window/status_line.h), drawn in device pixels in the dialog font on
 * the dialog's face colour, with a shadow line above it.  The part before
 * " | " (where the user stands in the list) is its first line, the keys
 * its second, so that it fits a window as narrow as the dialog; a line
 * wider than the strip is cut at its edge.
 *
 * The strip belongs to the window, not to the device: the device's
 * screen, its size and its pixels are the same with it as without it.
 */
#ifndef WCE_DESKTOP_STATUS_STRIP_H
#define WCE_DESKTOP_STATUS_STRIP_H

#include <cstdint>
#include <string>
#include <vector>

namespace wce::desktop
{

class StatusStrip
{
  public:
    // For a device of `dpi` pixels per inch: the dialog font's size there.
    explicit StatusStrip(int dpi);

    // Its height in device pixels, whatever the text.
    int Height() const { return m_height; }
    const std::u16string &Text() const { return m_text; }

    // Draws `text` across `width` device pixels; false when that is what
    // is drawn already.
    bool Show(const std::u16string &text, int width);

    // The pixel (0x00RRGGBB) at `x`, `y` of the strip, both from 0.
    uint32_t Pixel(int x, int y) const;

  private:
    void DrawLine(std::u16string_view line, int baseline);

    int m_dpi;
    int m_height = 0;
    int m_lineHeight = 0;
    int m_ascent = 0;
    int m_width = 0;
    std::u16string m_text;
    std::vector<uint32_t> m_pixels; // m_width by m_height
};

} // namespace wce::desktop

#endif
