// Which character a key press types into a range edit, if any; whether it may reach the edit is
// the form's rule (FilterRangeKey).
#pragma once

#include <optional>

#include <QChar>

class QKeyEvent;

namespace orbcat::ui {

// The character a key press types into a text box: nullopt for keys that type nothing and only
// move or edit (arrows, Home, End, Delete, Tab, function keys, modifiers alone). Backspace types
// code 8; Ctrl with a letter types its control character (Ctrl+V is code 22), and the other
// paste shortcuts count as a control character too.
std::optional<QChar> TypedCharacter(const QKeyEvent& event);

}  // namespace orbcat::ui
