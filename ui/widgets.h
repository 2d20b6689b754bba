// The few control kinds Qt does not have as such: a label that reports clicks, a framed group
// of radio buttons with an item index, and the marker for the themed-controls manifest.
#pragma once

#include <vector>

#include <QFrame>
#include <QLabel>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QMouseEvent;
class QRadioButton;

namespace orbcat::ui {

// A plain label that emits clicked() when the left button is released over it.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Radio buttons in a flat frame, laid out in columns, with one item index (-1 when none).
class RadioGroup : public QFrame {
  Q_OBJECT

 public:
  explicit RadioGroup(QWidget* parent = nullptr);

  void setItems(const QStringList& texts);
  void setColumns(int columns);
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int count() const { return static_cast<int>(buttons_.size()); }
  [[nodiscard]] QRadioButton* item(int index) const;
  [[nodiscard]] int itemIndex() const;
  void setItemIndex(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrangeItems();

  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  int columns_ = 1;
};

// Makes the checked one of a set of exclusive radio buttons the set's only tab stop, as desktops
// do: Tab enters the set on its checked button and the next Tab leaves the set; the arrow keys
// move between the buttons and a click still focuses any of them. With none checked, the first
// button is the tab stop.
void MakeCheckedButtonTheTabStop(const QList<QAbstractButton*>& buttons);

// Labels, check boxes and radio buttons grow to the right when the font in use needs more room
// for their caption than the design font did, as a label that sizes itself to its caption
// does; they never shrink below their design width.
void GrowToFitCaption(QWidget* control);

// The width a control needs to show its whole caption.
int WidthForCaption(const QWidget* control);

// Stands for the manifest that makes Windows draw the controls in the themed style. The manifest
// itself is a resource of the Windows executable (app/orbcat.rc); this member only records it.
struct ManifestComponent {
  static constexpr const char* kCommonControlsVersion = "6.0.0.0";
  [[nodiscard]] static constexpr bool linkedIntoThisBuild() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
  }
};

}  // namespace orbcat::ui
