// The download button draws itself, so that its caption is red while it can be pressed and in
// the system's grey text colour while it is disabled (during a run). The face is the theme's
// push button where themes are on, else the classic one.
#pragma once

#include <windows.h>

namespace orbcat::win {

// The caption's colour: red while enabled, the system's disabled text colour while disabled.
COLORREF RedButtonTextColour(bool enabled);

// Draws the owner-drawn button of `item` (face, caption, focus rectangle).
void DrawRedTextButton(const DRAWITEMSTRUCT& item);

}  // namespace orbcat::win
