#include "range_edit.h"

#include <memory>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QValidator>

namespace orbcat::ui {
namespace {

// Every change to the edit's text passes through its validator, whatever started it; a change
// found Invalid is undone at once. This one asks the edit whether the change may stand.
class EntryGate : public QValidator {
 public:
  explicit EntryGate(RangeEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& input, int& /*position*/) const override {
    return edit_->changeAllowed(input) ? Acceptable : Invalid;
  }

 private:
  const RangeEdit* edit_;
};

// Whether `shorter` is `text` with some of its characters removed.
bool OnlyRemovesCharacters(const QString& text, const QString& shorter) {
  if (shorter.size() >= text.size()) return false;
  qsizetype next = 0;
  for (const QChar character : shorter) {
    next = text.indexOf(character, next);
    if (next < 0) return false;
    ++next;
  }
  return true;
}

// The standard menu's Paste command, by its caption (the caption QLineEdit gives it, in the same
// language), without the shortcut shown after a tab.
bool IsPasteCommand(const QAction* action) {
  return action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

}  // namespace

RangeEdit::RangeEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent), text_before_change_(text) {
  setValidator(new EntryGate(this));
  setAcceptDrops(false);  // the pointer shows that nothing can be dropped here
  connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { text_before_change_ = now; });
}

bool RangeEdit::changeAllowed(const QString& candidate) const {
  if (typing_ > 0 || candidate == text_before_change_) return true;
  // setText() clears the undo history before its change (as QLineEdit documents): a change that
  // leaves nothing to undo is the program setting the text.
  if (!isUndoAvailable()) return true;
  return OnlyRemovesCharacters(text_before_change_, candidate);
}

void RangeEdit::typeText(const QString& text) {
  const QScopedValueRollback typing(typing_, typing_ + 1);
  insert(text);
}

// Keys reach this edit only past the window's key filter, which has already refused the
// characters that may not be typed and the paste shortcuts.
void RangeEdit::keyPressEvent(QKeyEvent* event) {
  const QScopedValueRollback typing(typing_, typing_ + 1);
  QLineEdit::keyPressEvent(event);
}

// The usual menu (undo, redo, cut, copy, delete, select all) without a usable Paste.
void RangeEdit::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  for (QAction* action : menu->actions()) {
    if (IsPasteCommand(action)) action->setEnabled(false);
  }
  const QScopedValueRollback typing(typing_, typing_ + 1);
  menu->exec(event->globalPos());
}

// A middle click pastes the selection elsewhere; here it does nothing.
void RangeEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void RangeEdit::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }

void RangeEdit::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }

void RangeEdit::dropEvent(QDropEvent* event) { event->ignore(); }

}  // namespace orbcat::ui
