// The window's design: every component with its position, size, caption, hint, colour, default
// and tab position, as laid out at 96 DPI for an 8-point sans-serif font.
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

using orbcat::ui::LinkLabel;
using orbcat::ui::RadioGroup;
using orbcat::ui::RangeEdit;

const QString TMainForm::kStatusBarText = QStringLiteral("Asteroid data for Skymap Pro");

namespace {

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QLabel* label, const char* name, int left, int top, int width, const QString& caption) {
  Place(label, name, left, top, width, 13);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(caption);
  orbcat::ui::GrowToFitCaption(label);
  return label;
}

// A read-only memo with a flat one-line border and no scroll bars (the texts fit), which still
// takes focus so that it can be scrolled and copied from with the keyboard.
QPlainTextEdit* MakeMemo(QPlainTextEdit* memo, const char* name, int left, int top, int width, int height) {
  Place(memo, name, left, top, width, height);
  memo->setReadOnly(true);
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setFocusPolicy(Qt::StrongFocus);
  memo->setTabChangesFocus(true);
  memo->setFrameStyle(QFrame::Box | QFrame::Plain);
  memo->setLineWidth(1);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->document()->setDocumentMargin(2);
  return memo;
}

}  // namespace

QFont TMainForm::DesignFont() {
  // The design font first, then sans-serif faces of nearly the same size at 11 pixels.
  static const char* const kFamilies[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                                          "Arial", "Helvetica", "DejaVu Sans"};
  const QStringList installed = QFontDatabase::families();
  QFont font;
  for (const char* family : kFamilies) {
    if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) {
      font.setFamily(QString::fromLatin1(family));
      break;
    }
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

void TMainForm::CreateComponents() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Ver. 3.5  -  06/30/2022"));
  setFont(DesignFont());
  setBackgroundRole(QPalette::Button);  // the button-face colour
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  CreateLabels();
  CreateMemos();
  CreateButtons();
  CreateRunChoices();
  CreateStatusBar();
  SetDesignTabOrder();
  if (const QScreen* desktop = QGuiApplication::primaryScreen()) {  // the frame, centred on the desktop
    const QRect available = desktop->availableGeometry();
    move(available.left() + (available.width() - kOuterWidth) / 2,
         available.top() + (available.height() - kOuterHeight) / 2);
  }
}

void TMainForm::CreateLabels() {
  Label1 = static_cast<LinkLabel*>(MakeLabel(new LinkLabel(this), "Label1", 32, 405, 198,
                                             QString::fromStdString(addresses_.link1)));
  Label2 = static_cast<LinkLabel*>(MakeLabel(new LinkLabel(this), "Label2", 256, 405, 213,
                                             QString::fromStdString(addresses_.link2)));
  Label1->setToolTip(QStringLiteral("open link"));
  Label2->setToolTip(QStringLiteral("open link"));
  cartella = MakeLabel(new QLabel(this), "cartella", 32, 371, 34, QStringLiteral("cartella"));
  Label3 = MakeLabel(new QLabel(this), "Label3", 160, 90, 15, QStringLiteral("TO"));
  LastSaved_Astorb =
      MakeLabel(new QLabel(this), "LastSaved_Astorb", 32, 112, 119, QStringLiteral("Astorb.dat last download "));
  Astorb_dat_size = MakeLabel(new QLabel(this), "Astorb_dat_size", 64, 128, 6, QStringLiteral("0"));
  Asteroid_cat_size = MakeLabel(new QLabel(this), "Asteroid_cat_size", 400, 128, 6, QStringLiteral("0"));
  Label4 = MakeLabel(new QLabel(this), "Label4", 32, 128, 26, QStringLiteral("Size: "));
  Label5 = MakeLabel(new QLabel(this), "Label5", 312, 128, 83, QStringLiteral("Asteroid.cat size: "));
  LastSaved_Asteroid =
      MakeLabel(new QLabel(this), "LastSaved_Asteroid", 312, 112, 119, QStringLiteral("Asteroid.cat last saved    "));
  Label6 = MakeLabel(new QLabel(this), "Label6", 440, 176, 43, QStringLiteral("STATUS"));
  Asteroid = MakeLabel(new QLabel(this), "Asteroid", 392, 152, 38, QStringLiteral("Asteroid"));
  connect(Label1, &LinkLabel::clicked, this, &TMainForm::Label1Click);
  connect(Label2, &LinkLabel::clicked, this, &TMainForm::Label2Click);
}

void TMainForm::CreateMemos() {
  STATUS = MakeMemo(new QPlainTextEdit(this), "STATUS", 384, 192, 177, 153);
  QPalette status_colours = STATUS->palette();
  status_colours.setColor(QPalette::Base, QColor(221, 238, 238));
  STATUS->setPalette(status_colours);
  STATUS->setPlainText(QStringLiteral("Ready"));
  Scarica = Place(new QPushButton(QStringLiteral("Download astorb.dat and create ASTEROID.CAT"), this), "Scarica",
                  312, 48, 257, 25);
  Memo1 = MakeMemo(new QPlainTextEdit(this), "Memo1", 32, 152, 345, 209);
  Memo1->setPlainText(HelpText().join(QLatin1Char('\n')));
}

QStringList TMainForm::HelpText() const {
  return {QStringLiteral(" Program connects to the selected web site "),
          QString(),
          QLatin1Char(' ') + QString::fromStdString(addresses_.publisher_url),
          QStringLiteral("       or in mirrored astorb.dat file every night at 00:01"),
          QLatin1Char(' ') + QString::fromStdString(addresses_.mirror_host) + QLatin1Char(' '),
          QStringLiteral("  "),
          QStringLiteral(" Download the ASTORB.DAT file and convert in ASTEROID.CAT file"),
          QString(),
          QStringLiteral(" Default convert the first 9999 asteroids "),
          QStringLiteral(" or ALL or SELECTED as is requested"),
          QStringLiteral(" The conversion does not use external programs"),
          QString(),
          QStringLiteral(" This program must be saved in the folder"),
          QStringLiteral(" C: \\ SkyMap Pro 11 \\ Data"),
          QStringLiteral(" or the same folder where the asteroid.cat files are present"),
          QString()};
}

void TMainForm::CreateButtons() {
  // Red text while the button can be pressed; disabled (during a run) it keeps the style's
  // disabled colour, so that it looks disabled.
  QPalette red_text = Scarica->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    red_text.setColor(group, QPalette::ButtonText, QColor(255, 0, 0));
  }
  Scarica->setPalette(red_text);
  Scarica->setToolTip(
      QStringLiteral("Connect to web site selected, download astorb.dat file, and process it"));
  connect(Scarica, &QPushButton::clicked, this, &TMainForm::ScaricaClick);
}

void TMainForm::CreateRunChoices() {
  Tutti = Place(new QRadioButton(QStringLiteral("All asteroids"), this), "Tutti", 24, 40, 89, 17);
  diecimila = Place(new QRadioButton(QStringLiteral("Only first 9999"), this), "diecimila", 24, 64, 89, 17);
  diecimila->setChecked(true);
  StatusBar1 = Place(new QStatusBar(this), "StatusBar1", 0, 429, 604, 19);
  OnlyFirst = Place(new QRadioButton(QStringLiteral("From"), this), "OnlyFirst", 24, 88, 57, 17);
  NumeroRigheDa = Place(new RangeEdit(QStringLiteral("1"), this), "NumeroRigheDa", 88, 88, 57, 21);
  CreateOnly = Place(new QCheckBox(QStringLiteral("Create Only - no download"), this), "CreateOnly", 312, 77, 151, 17);
  DeleteAfterDownload = Place(new QCheckBox(QStringLiteral("After dowload delete ASTORB.DAT"), this),
                              "DeleteAfterDownload", 312, 93, 200, 17);
  NumeroRigheA = Place(new RangeEdit(QStringLiteral("500"), this), "NumeroRigheA", 192, 88, 57, 21);
  FTP_Group = Place(new RadioGroup(this), "FTP_Group", 17, 1, 488, 32);
  FTP_Group->setColumns(2);
  FTP_Group->setItems({QString::fromStdString(addresses_.publisher_url), QStringLiteral("qor mirrored daily")});
  FTP_Group->setItemIndex(1);
  BitBtn1 = Place(new QPushButton(QStringLiteral("Check Mirror"), this), "BitBtn1", 512, 8, 75, 25);
  BitBtn1->setToolTip(QStringLiteral("Open a new browser window to check the mirror status"));
  connect(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
  for (QWidget* choice : std::initializer_list<QWidget*>{Tutti, diecimila, OnlyFirst, CreateOnly, DeleteAfterDownload}) {
    orbcat::ui::GrowToFitCaption(choice);
  }
  orbcat::ui::MakeCheckedButtonTheTabStop({Tutti, diecimila, OnlyFirst});
  for (QLineEdit* edit : {NumeroRigheDa, NumeroRigheA}) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);  // every character arrives as a key press
    edit->installEventFilter(this);
  }
}

void TMainForm::CreateStatusBar() {
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->showMessage(kStatusBarText);
  progress_bar_ = new QProgressBar(StatusBar1);
  progress_bar_->setObjectName(QStringLiteral("RunProgress"));
  progress_bar_->setFixedWidth(220);
  progress_bar_->setTextVisible(true);
  progress_bar_->hide();
  StatusBar1->addPermanentWidget(progress_bar_);
}

// The tab positions of the design: 0 Scarica, 1 Memo1, 2 Tutti, 3 diecimila, 4 OnlyFirst,
// 5 NumeroRigheDa, 6 CreateOnly, 7 DeleteAfterDownload, 9 STATUS, 10 NumeroRigheA,
// 11 FTP_Group, 12 BitBtn1.
void TMainForm::SetDesignTabOrder() {
  const QList<QWidget*> order = {Scarica,    Memo1,  Tutti,          diecimila,        OnlyFirst,
                                 NumeroRigheDa, CreateOnly, DeleteAfterDownload, STATUS, NumeroRigheA,
                                 FTP_Group->item(0), FTP_Group->item(1), BitBtn1};
  for (qsizetype index = 1; index < order.size(); ++index) setTabOrder(order[index - 1], order[index]);
}
