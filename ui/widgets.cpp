/*
 * Provides a clickable label, a framed radio group, a tab-stop helper for radio sets and helpers
 * that widen controls to fit their caption. RadioGroup keeps its buttons in a vector and in a
 * QButtonGroup whose ids are their indices, so the group's checked id is the item index. The group
 * lays its buttons out again whenever the items, the column count or its size change.
 * MakeCheckedButtonTheTabStop recomputes focus policies on every toggle. GrowToFitCaption relies
 * on WidthForCaption for the needed width.
 */
#include "widgets.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPointer>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace orbcat::ui {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label before release emits nothing, because the release point
  // must lie inside the label.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

RadioGroup::RadioGroup(QWidget* parent) : QFrame(parent), group_(new QButtonGroup(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);  // a flat one-line border
  setLineWidth(1);
}

void RadioGroup::setItems(const QStringList& texts) {
  // The old buttons go first, so ids restart at 0 for the new texts.
  for (QRadioButton* button : buttons_) delete button;
  buttons_.clear();
  for (int index = 0; index < texts.size(); ++index) {
    auto* button = new QRadioButton(texts[index], this);
    // Using the index as id makes checkedId() the item index, and -1 when nothing is checked.
    group_->addButton(button, index);
    buttons_.push_back(button);
  }
  MakeCheckedButtonTheTabStop(group_->buttons());
  arrangeItems();
}

void RadioGroup::setColumns(int columns) {
  // Values below 1 become 1, which also keeps the divisions in arrangeItems from dividing by zero.
  columns_ = columns < 1 ? 1 : columns;
  arrangeItems();
}

QRadioButton* RadioGroup::item(int index) const {
  // An out-of-range index gives nullptr, which setItemIndex takes as "check nothing".
  return index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) {
  if (QRadioButton* button = item(index)) {
    button->setChecked(true);
    return;
  }
  // No item: uncheck them all, which an exclusive group does not allow directly.
  group_->setExclusive(false);
  for (QRadioButton* button : buttons_) button->setChecked(false);
  group_->setExclusive(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  arrangeItems();
}

// Items fill the columns top to bottom, column after column, each column an equal share of the
// width inside the border, the rows sharing its height.
void RadioGroup::arrangeItems() {
  // Returning on no items also keeps rows from being 0 in the division below.
  if (buttons_.empty()) return;
  constexpr int kInset = 8;
  // Rows are rounded up: 5 items in 2 columns give 3 rows, items 0 to 2 in column 0 and 3 to 4 in
  // column 1.
  const int rows = (count() + columns_ - 1) / columns_;
  const int column_width = (width() - 2 * kInset) / columns_;
  // The 2 pixels are the one-pixel border at top and bottom.
  const int row_height = (height() - 2) / rows;
  for (int index = 0; index < count(); ++index) {
    const int column = index / rows;
    const int row = index % rows;
    const int button_height = buttons_[static_cast<std::size_t>(index)]->sizeHint().height();
    // Starts below the top border and centres the button vertically within its row share.
    const int top = 1 + row * row_height + (row_height - button_height) / 2;
    buttons_[static_cast<std::size_t>(index)]->setGeometry(kInset + column * column_width, top, column_width - 4,
                                                           button_height);
  }
}

namespace {

// The checked button of the set, or its first button when none is checked.
QAbstractButton* TabStopOf(const QList<QPointer<QAbstractButton>>& set) {
  QAbstractButton* first = nullptr;
  for (QAbstractButton* button : set) {
    // A QPointer reads null once its button is destroyed, so deleted buttons are skipped.
    if (button == nullptr) continue;
    if (button->isChecked()) return button;
    if (first == nullptr) first = button;
  }
  return first;
}

}  // namespace

void MakeCheckedButtonTheTabStop(const QList<QAbstractButton*>& buttons) {
  QList<QPointer<QAbstractButton>> set;
  // The lambda keeps its own copy of QPointers, so later deletion of a button leaves it with nulls
  // rather than dangling pointers.
  for (QAbstractButton* button : buttons) set.append(button);
  const auto move_tab_stop = [set] {
    QAbstractButton* stop = TabStopOf(set);
    for (QAbstractButton* button : set) {
      // StrongFocus lets Tab reach the stop; ClickFocus keeps the others out of the tab chain but
      // still focusable by click.
      if (button != nullptr) button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
  };
  // Each connection's context is the button itself, so it ends with that button. Both the button
  // losing its check and the one gaining it trigger a recompute.
  for (QAbstractButton* button : buttons) QObject::connect(button, &QAbstractButton::toggled, button, move_tab_stop);
  // Applied once now so the initial state already has one tab stop.
  move_tab_stop();
}

int WidthForCaption(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->fontMetrics().horizontalAdvance(label->text());
  }
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  // Other kinds of control report their current width, so GrowToFitCaption leaves them as they
  // are.
  if (button == nullptr) return control->width();
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(button) != nullptr) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(button) != nullptr) contents = QStyle::SE_RadioButtonContents;
  // The style's contents rectangle is the part of the control left for the caption, beside the
  // indicator and margins.
  const int room = button->style()->subElementRect(contents, &option, button).width();
  // The control's width minus that contents rectangle is the space taken by the indicator and
  // margins, and the caption's own width is added to it. For a 100-pixel box with an 80-pixel
  // contents rectangle and a 95-pixel caption, the result is 20 + 95 = 115.
  return button->width() - room + button->fontMetrics().horizontalAdvance(button->text());
}

void GrowToFitCaption(QWidget* control) {
  const int needed = WidthForCaption(control);
  // Only ever widens, keeping the design width as the minimum.
  if (needed > control->width()) control->resize(needed, control->height());
}

}  // namespace orbcat::ui
