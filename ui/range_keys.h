// The key filter of the two range edits, in two pure steps: which character a key press types
// (if any), and whether that character may reach the edit.
#pragma once

#include <optional>

#include <QChar>

class QKeyEvent;

namespace orbcat::ui {

inline constexpr char16_t kBackspace = 8;

// The character a key press types into a text box: nullopt for keys that type nothing and only
// move or edit (arrows, Home, End, Delete, Tab, function keys, modifiers alone). Backspace types
// code 8; Ctrl with a letter types its control character (Ctrl+V is code 22), and the other
// paste shortcuts count as a control character too.
std::optional<QChar> TypedCharacter(const QKeyEvent& event);

// Backspace, "." and the digits "0" to "9" pass unchanged; any other character, control
// characters included, becomes the null character, which the edit then ignores.
QChar FilterRangeCharacter(QChar typed);

}  // namespace orbcat::ui
