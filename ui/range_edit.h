// The edit of a range box ("From" and "TO"). Text enters it only by typing, one key at a time,
// past the window's key filter: pasting by any route (the shortcut, the context menu, a middle
// click, a call to paste()), dropping and input-method text change nothing. Text can still be
// removed, undone and redone, and the program can still set it with setText().
#pragma once

#include <QLineEdit>

class QValidator;

namespace orbcat::ui {

class RangeEdit : public QLineEdit {
  Q_OBJECT

 public:
  RangeEdit(const QString& text, QWidget* parent);

  // Types `text` at the cursor as if its key had been pressed (for a key filter that replaces a
  // typed character with another).
  void typeText(const QString& text);

  // Whether the text may become `candidate`: it is unchanged, or typed, or changed by a command
  // of the context menu, or set by the program, or only has characters removed.
  [[nodiscard]] bool changeAllowed(const QString& candidate) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int typing_ = 0;  // > 0 while a typed key or a context menu command changes the text
  QString text_before_change_;
};

}  // namespace orbcat::ui
