/*
 * Scales design-pixel geometry and fonts to a window's DPI. Newer user32 functions are looked up
 * at run time, each once per process in a function-local static. Where a function is absent, the
 * code falls back to the screen's DPI and to non-DPI frame metrics. DesignFont uses the form's
 * font family if it is installed, otherwise the system message font, sized in scaled pixels.
 */
#include "dpi.h"

#include <cwchar>

namespace orbcat::win {
namespace {

// GetModuleHandleW only finds an already loaded user32; a missing module or export gives nullptr,
// which every caller reads as "not available".
template <typename Function>
Function User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int CALLBACK NoteFamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

}  // namespace

// MulDiv multiplies through 64 bits and rounds the quotient; at twice kDesignDpi, 10 design pixels
// become 20.
int Scale(int design_pixels, UINT dpi) { return MulDiv(design_pixels, static_cast<int>(dpi), kDesignDpi); }

// Width and height are scaled on their own and added to the scaled origin, so the size of a bounds
// does not depend on where it sits.
RECT ScaledBounds(const orbcat::form::Bounds& bounds, UINT dpi) {
  const int left = Scale(bounds.left, dpi);
  const int top = Scale(bounds.top, dpi);
  return {left, top, left + Scale(bounds.width, dpi), top + Scale(bounds.height, dpi)};
}

UINT DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    // A zero from GetDpiForWindow counts as failure and falls through to the screen's DPI.
    if (const UINT dpi = get_dpi_for_window(window); dpi != 0) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A non-positive result uses kDesignDpi, which makes Scale return its input unchanged.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

SIZE OuterSizeFor(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client_width, client_height};
  // The DPI-aware adjustment is used when present; if it is missing or fails, the frame is
  // computed without DPI. FALSE means the window has no menu bar.
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&frame, style, FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  // The adjusted rectangle spans the borders and caption, so its extent is the outer size.
  return {frame.right - frame.left, frame.bottom - frame.top};
}

bool MakeProcessPerMonitorDpiAware() {
  using SetContextFunction = BOOL(WINAPI*)(HANDLE);
  static const auto set_context = User32Function<SetContextFunction>("SetProcessDpiAwarenessContext");
  // Without the function the process keeps its current awareness and false is returned.
  if (set_context == nullptr) return false;
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the first version where V2 is unknown.
  return set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))) != FALSE ||
         set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3))) != FALSE;
}

bool FontFamilyInstalled(const std::wstring& family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE-1 characters are copied into the zeroed struct, so the name stays
  // terminated and a longer one is cut short.
  wcsncpy(wanted.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFamilyFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

LOGFONTW DesignFont(UINT dpi) {
  // Widens each char on its own into a wide character.
  static const std::wstring kFamily(orbcat::form::kFontFamily.begin(), orbcat::form::kFontFamily.end());
  LOGFONTW font{};
  if (FontFamilyInstalled(kFamily)) {
    wcsncpy(font.lfFaceName, kFamily.c_str(), LF_FACESIZE - 1);
    font.lfCharSet = DEFAULT_CHARSET;
  } else {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If SystemParametersInfoW fails, the font keeps its zeroed fields and an empty face name.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) font = metrics.lfMessageFont;
  }
  // A negative lfHeight asks GDI for a character height rather than a cell height, scaled from the
  // design pixel height.
  font.lfHeight = -Scale(orbcat::form::kFontPixelHeight, dpi);
  // A width of 0 lets GDI choose the width that matches the height.
  font.lfWidth = 0;
  font.lfWeight = FW_NORMAL;
  font.lfQuality = DEFAULT_QUALITY;
  return font;
}

}  // namespace orbcat::win
