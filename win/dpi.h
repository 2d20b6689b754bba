// Per-monitor DPI: the design is laid out at 96 DPI and every bound, the window's client size
// and the font are scaled to the DPI of the monitor the window is on. The calls that came with
// Windows 10 are looked up at run time, so that the program still starts where they are absent
// (it then scales to the system DPI).
#pragma once

#include <windows.h>

#include <string>

#include "main_form.h"

namespace orbcat::win {

inline constexpr UINT kDesignDpi = 96;

// A design length in pixels at `dpi`.
int Scale(int design_pixels, UINT dpi);

// A design rectangle (left, top, width, height at 96 DPI) at `dpi`.
RECT ScaledBounds(const orbcat::form::Bounds& bounds, UINT dpi);

// The DPI the window is drawn at.
UINT DpiOf(HWND window);

// The outer size of a window of `style` whose client area is `client_width` x `client_height`.
SIZE OuterSizeFor(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi);

// Makes this process per-monitor DPI aware (version 2 where there is one), for a process that has
// no manifest saying so (tests). False where the system has no such setting.
bool MakeProcessPerMonitorDpiAware();

// Whether a font family of this name is installed.
bool FontFamilyInstalled(const std::wstring& family);

// The window's font: the design's face at the design's 11 pixels scaled to `dpi`; where the face
// is missing, the system's message font (what dialogs use) at that height.
LOGFONTW DesignFont(UINT dpi);

}  // namespace orbcat::win
