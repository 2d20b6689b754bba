/*
 * Paints an owner-drawn push button from its DRAWITEMSTRUCT. DrawFace first lays down the themed
 * or classic face. DrawRedTextButton then draws the caption centred on one line, in the colour
 * that RedButtonTextColour picks. It finishes with a focus rectangle. Every device-context setting
 * it changes is put back afterwards.
 */
#include "red_button.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <string>

namespace orbcat::win {
namespace {

void DrawFace(const DRAWITEMSTRUCT& item, bool pressed, bool disabled) {
  RECT face = item.rcItem;
  // The themed face is used only when themes are on and the theme data opens; otherwise the
  // classic frame is drawn.
  if (IsAppThemed()) {
    if (const HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON")) {
      // Disabled takes precedence over pressed.
      const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : PBS_NORMAL;
      // The parent's background is painted first, so that the theme's rounded corners show what
      // lies behind the button.
      DrawThemeParentBackground(item.hwndItem, item.hDC, &face);
      DrawThemeBackground(theme, item.hDC, BP_PUSHBUTTON, state, &face, nullptr);
      CloseThemeData(theme);
      return;
    }
  }
  // The classic face has no disabled look, so only the caption's grey marks a disabled button.
  DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
}

}  // namespace

COLORREF RedButtonTextColour(bool enabled) { return enabled ? RGB(255, 0, 0) : GetSysColor(COLOR_GRAYTEXT); }

void DrawRedTextButton(const DRAWITEMSTRUCT& item) {
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  DrawFace(item, pressed, disabled);
  const int length = GetWindowTextLengthW(item.hwndItem);
  // The extra character holds the terminator that GetWindowTextW writes. DrawTextW is given only
  // `length` characters.
  std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(item.hwndItem, caption.data(), length + 1);
  RECT text_area = item.rcItem;
  // A pressed caption moves one pixel right and down, following the sunken face.
  if (pressed) OffsetRect(&text_area, 1, 1);
  const int old_mode = SetBkMode(item.hDC, TRANSPARENT);
  const COLORREF old_colour = SetTextColor(item.hDC, RedButtonTextColour(!disabled));
  const HGDIOBJ old_font = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  DrawTextW(item.hDC, caption.c_str(), length, &text_area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old_font);
  SetTextColor(item.hDC, old_colour);
  SetBkMode(item.hDC, old_mode);
  // The rectangle is skipped when the system hides keyboard cues (ODS_NOFOCUSRECT).
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace orbcat::win
