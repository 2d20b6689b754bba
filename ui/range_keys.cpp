#include "range_keys.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "main_form.h"

namespace orbcat::ui {
namespace {

// Keys that move the cursor, delete or change focus; they type no character and always pass.
bool IsNavigationOrEditingKey(int key) {
  switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Delete: case Qt::Key_Insert: case Qt::Key_Tab: case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

constexpr char16_t kCtrlV = 22;  // the control character Ctrl+V types

}  // namespace

std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Paste)) return QChar(kCtrlV);
  const int key = event.key();
  if (key == Qt::Key_Backspace) return QChar(static_cast<char16_t>(orbcat::form::kBackspace));
  if (IsNavigationOrEditingKey(key)) return std::nullopt;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool control = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
  if (control && key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
  if (control) return std::nullopt;  // Ctrl with a digit or a sign types nothing
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  return text.front();
}

}  // namespace orbcat::ui
