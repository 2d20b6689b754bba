// The form rendered with Qt's widgets: every component of the shared form at its design place
// and size, with its caption, hint, flags and colours, as laid out at 96 DPI for an 8-point
// sans-serif font; then the fields bound, the events wired and the tab order set.
#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>

#include "Main.h"
#include "qt_text.h"

using orbcat::form::Component;
using orbcat::form::ComponentKind;
using orbcat::ui::LinkLabel;
using orbcat::ui::RadioGroup;
using orbcat::ui::RangeEdit;
using orbcat::ui::Utf8;

namespace {

QLabel* RenderLabel(const Component& component, QWidget* parent) {
  QLabel* label = component.flags.opens_link ? new LinkLabel(parent) : new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(Utf8(component.text));
  return label;
}

// A read-only memo with a flat one-line border and no scroll bars (the texts fit), which still
// takes focus so that it can be scrolled and copied from with the keyboard.
QPlainTextEdit* RenderMemo(const Component& component, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(component.flags.read_only);
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setFocusPolicy(Qt::StrongFocus);
  memo->setTabChangesFocus(true);
  if (component.flags.flat_border) memo->setFrameStyle(QFrame::Box | QFrame::Plain);
  memo->setLineWidth(1);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->document()->setDocumentMargin(2);
  if (const std::optional<orbcat::form::Colour> colour = component.background) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, QColor(colour->red, colour->green, colour->blue));
    memo->setPalette(palette);
  }
  QStringList lines;
  for (const std::string& line : component.lines) lines << Utf8(line);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  return memo;
}

// Red text while the button can be pressed; disabled (during a run) it keeps the style's
// disabled colour, so that it looks disabled.
QPushButton* RenderButton(const Component& component, QWidget* parent) {
  auto* button = new QPushButton(Utf8(component.text), parent);
  if (component.flags.red_text) {
    QPalette red_text = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      red_text.setColor(group, QPalette::ButtonText, QColor(255, 0, 0));
    }
    button->setPalette(red_text);
  }
  return button;
}

template <typename Button>
Button* RenderCheckable(const Component& component, QWidget* parent) {
  auto* button = new Button(Utf8(component.text), parent);
  button->setChecked(component.flags.checked);
  return button;
}

QLineEdit* RenderEdit(const Component& component, QWidget* parent) {
  QLineEdit* edit = component.flags.range_keys ? new RangeEdit(Utf8(component.text), parent)
                                               : new QLineEdit(Utf8(component.text), parent);
  if (component.flags.range_keys) edit->setAttribute(Qt::WA_InputMethodEnabled, false);  // every character a key
  return edit;
}

RadioGroup* RenderRadioGroup(const Component& component, QWidget* parent) {
  auto* group = new RadioGroup(parent);
  const orbcat::form::Bounds& bounds = component.bounds;
  group->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);  // the items are laid out in it
  if (!component.flags.flat_border) group->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  group->setColumns(component.columns);
  QStringList items;
  for (const std::string& item : component.lines) items << Utf8(item);
  group->setItems(items);
  group->setItemIndex(component.item_index);
  return group;
}

QStatusBar* RenderStatusBar(const Component& component, QWidget* parent) {
  auto* bar = new QStatusBar(parent);
  bar->setSizeGripEnabled(false);
  bar->showMessage(Utf8(component.text));
  return bar;
}

QWidget* RenderWidget(const Component& component, QWidget* parent) {
  switch (component.kind) {
    case ComponentKind::kLabel: return RenderLabel(component, parent);
    case ComponentKind::kMemo: return RenderMemo(component, parent);
    case ComponentKind::kButton:
    case ComponentKind::kBitmapButton: return RenderButton(component, parent);
    case ComponentKind::kRadioButton: return RenderCheckable<QRadioButton>(component, parent);
    case ComponentKind::kCheckBox: return RenderCheckable<QCheckBox>(component, parent);
    case ComponentKind::kEdit: return RenderEdit(component, parent);
    case ComponentKind::kRadioGroup: return RenderRadioGroup(component, parent);
    case ComponentKind::kStatusBar: return RenderStatusBar(component, parent);
    case ComponentKind::kManifest: return nullptr;  // a resource of the Windows executable, not a widget
  }
  return nullptr;
}

}  // namespace

QFont TMainForm::DesignFont() {
  // The design font first, then sans-serif faces of nearly the same size at 11 pixels.
  const QStringList families = {Utf8(orbcat::form::kFontFamily), "Microsoft Sans Serif", "Tahoma",
                                "Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"};
  const QStringList installed = QFontDatabase::families();
  QFont font;
  for (const QString& family : families) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      font.setFamily(family);
      break;
    }
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(orbcat::form::kFontPixelHeight);
  return font;
}

void TMainForm::CreateComponents() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(Utf8(orbcat::form::kWindowCaption));
  setFont(DesignFont());
  setBackgroundRole(QPalette::Button);  // the button-face colour
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  for (const Component& component : form_.components) RenderComponent(component);
  BindComponents();
  CreateProgressBar();
  WireEvents();
  SetDesignTabOrder();
  if (const QScreen* desktop = QGuiApplication::primaryScreen()) {  // the frame, centred on the desktop
    const QRect available = desktop->availableGeometry();
    move(available.left() + (available.width() - kOuterWidth) / 2,
         available.top() + (available.height() - kOuterHeight) / 2);
  }
}

void TMainForm::RenderComponent(const Component& component) {
  QWidget* widget = RenderWidget(component, this);
  if (widget == nullptr) return;
  widget->setObjectName(Utf8(component.name));
  const orbcat::form::Bounds& bounds = component.bounds;
  widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  if (component.flags.shows_hint) widget->setToolTip(Utf8(component.hint));
  // Captions that need more room in the font in use than in the design font grow to the right.
  if (component.kind == ComponentKind::kLabel || component.kind == ComponentKind::kRadioButton ||
      component.kind == ComponentKind::kCheckBox) {
    orbcat::ui::GrowToFitCaption(widget);
  }
}

template <typename Widget>
Widget* TMainForm::Child(const char* name) const {
  auto* child = findChild<Widget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  if (child == nullptr) qFatal("the form has no %s of the expected kind", name);
  return child;
}

void TMainForm::BindComponents() {
  Label1 = Child<LinkLabel>("Label1");
  Label2 = Child<LinkLabel>("Label2");
  cartella = Child<QLabel>("cartella");
  Label3 = Child<QLabel>("Label3");
  LastSaved_Astorb = Child<QLabel>("LastSaved_Astorb");
  Astorb_dat_size = Child<QLabel>("Astorb_dat_size");
  Asteroid_cat_size = Child<QLabel>("Asteroid_cat_size");
  Label4 = Child<QLabel>("Label4");
  Label5 = Child<QLabel>("Label5");
  LastSaved_Asteroid = Child<QLabel>("LastSaved_Asteroid");
  Label6 = Child<QLabel>("Label6");
  Asteroid = Child<QLabel>("Asteroid");
  STATUS = Child<QPlainTextEdit>("STATUS");
  Scarica = Child<QPushButton>("Scarica");
  Memo1 = Child<QPlainTextEdit>("Memo1");
  Tutti = Child<QRadioButton>("Tutti");
  diecimila = Child<QRadioButton>("diecimila");
  StatusBar1 = Child<QStatusBar>("StatusBar1");
  OnlyFirst = Child<QRadioButton>("OnlyFirst");
  NumeroRigheDa = Child<RangeEdit>("NumeroRigheDa");
  CreateOnly = Child<QCheckBox>("CreateOnly");
  DeleteAfterDownload = Child<QCheckBox>("DeleteAfterDownload");
  NumeroRigheA = Child<RangeEdit>("NumeroRigheA");
  FTP_Group = Child<RadioGroup>("FTP_Group");
  BitBtn1 = Child<QPushButton>("BitBtn1");
}

// The progress of a run, at the right of the status bar; hidden while no run works.
void TMainForm::CreateProgressBar() {
  progress_bar_ = new QProgressBar(StatusBar1);
  progress_bar_->setObjectName(QStringLiteral("RunProgress"));
  progress_bar_->setFixedWidth(220);
  progress_bar_->setTextVisible(true);
  progress_bar_->hide();
  StatusBar1->addPermanentWidget(progress_bar_);
}

void TMainForm::WireEvents() {
  connect(Label1, &LinkLabel::clicked, this, &TMainForm::Label1Click);
  connect(Label2, &LinkLabel::clicked, this, &TMainForm::Label2Click);
  connect(Scarica, &QPushButton::clicked, this, &TMainForm::ScaricaClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
  // The window's radio buttons are one set, whose checked button is its tab stop.
  QList<QAbstractButton*> radio_set;
  for (const Component& component : form_.components) {
    if (component.kind == ComponentKind::kRadioButton) radio_set << Child<QRadioButton>(component.name.c_str());
  }
  orbcat::ui::MakeCheckedButtonTheTabStop(radio_set);
  for (const Component& component : form_.components) {
    if (component.flags.range_keys) Child<RangeEdit>(component.name.c_str())->installEventFilter(this);
  }
}

// The design's tab positions; a radio group takes its place with its items in order.
void TMainForm::SetDesignTabOrder() {
  QList<QWidget*> order;
  for (const Component* stop : form_.TabOrder()) {
    QWidget* widget = Child<QWidget>(stop->name.c_str());
    if (auto* group = qobject_cast<RadioGroup*>(widget)) {
      for (int index = 0; index < group->count(); ++index) order << group->item(index);
    } else {
      order << widget;
    }
  }
  for (qsizetype index = 1; index < order.size(); ++index) setTabOrder(order[index - 1], order[index]);
}
