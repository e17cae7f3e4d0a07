/*
 * surface_probe.h - what the layer's screen holds, read the way a display
 * reads it: the text runs drawn inside a window, the colour its pixels were
 * filled with, and the screen drawn in cells as a terminal shows it.
 * Needs the layer's internal headers (wce_internal).
 */
#ifndef FERROWYN_TESTS_SURFACE_PROBE_H
#define FERROWYN_TESTS_SURFACE_PROBE_H

#include <windows.h>

#include "gdi/cells.h"
#include "window/display.h"

#include <algorithm>
#include <string>
#include <vector>

namespace surface_probe
{

inline RECT ClientOnScreen(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
    return client;
}

// The runs drawn inside a window's client area, top to bottom, then left
// to right.
inline std::vector<const wce::TextRun *> RunsIn(HWND hwnd)
{
    RECT client = ClientOnScreen(hwnd);
    std::vector<const wce::TextRun *> runs;
    for (const wce::TextRun &run : wce::TheSurface().Runs()) {
        RECT inside;
        if (run.x.empty() || !IntersectRect(&inside, &run.clip, &client) ||
            !EqualRect(&inside, &run.clip))
            continue;
        runs.push_back(&run);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const wce::TextRun *a, const wce::TextRun *b) {
        return a->top != b->top ? a->top < b->top : a->x.front() < b->x.front();
    });
    return runs;
}

// Their characters, one after the other.
inline std::u16string TextIn(HWND hwnd)
{
    std::u16string text;
    for (const wce::TextRun *run : RunsIn(hwnd))
        text += run->text;
    return text;
}

struct Shown {
    char16_t ch = 0;
    uint8_t attributes = 0;
    COLORREF foreground = 0;
    COLORREF background = 0;
    bool opaque = false;
    int x = 0; // client pixel of its left edge
};

// The nth character of TextIn, with how it was drawn.
inline Shown CharIn(HWND hwnd, size_t index)
{
    RECT client = ClientOnScreen(hwnd);
    for (const wce::TextRun *run : RunsIn(hwnd)) {
        if (index < run->text.size())
            return Shown{run->text[index], run->attributes[index],
                         run->foreground,  run->background,
                         run->opaque,      static_cast<int>(run->x[index] - client.left)};
        index -= run->text.size();
    }
    return Shown{};
}

// The colour a pixel of the client area was last filled with.
inline COLORREF FilledAt(HWND hwnd, int x, int y)
{
    RECT client = ClientOnScreen(hwnd);
    return wce::TheSurface().FilledColour(client.left + x, client.top + y);
}

inline uint32_t PixelAt(HWND hwnd, int x, int y)
{
    RECT client = ClientOnScreen(hwnd);
    return wce::TheSurface().Pixel(client.left + x, client.top + y);
}

// The screen in cells, as the terminal draws it.
inline wce::CellGrid Cells(wce::CellBlock block = wce::DialogCellBlock())
{
    return wce::RenderCells(wce::TheSurface(), block);
}

// The cell that a window's client pixel lies in.
inline POINT CellOf(HWND hwnd, int x, int y, wce::CellBlock block = wce::DialogCellBlock())
{
    RECT client = ClientOnScreen(hwnd);
    return wce::CellOfPixel(POINT{client.left + x, client.top + y}, block);
}

} // namespace surface_probe

#endif
