// The window as designed: every component with its kind, place, size, caption, tab position,
// default, hint and colour, the help text, the font, and that no caption is cut off.
#include <functional>
#include <map>

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "Main.h"
#include "orbcat_version.h"

namespace {

using Member = std::function<QWidget*(TMainForm&)>;

// The components by their names, as members of the window.
const std::map<QString, Member>& Members() {
  // Built once; each entry reads the pointer from the form it is given, so the map can be reused
  // across the many forms the tests create, and its 25 entries are the widgets checked by name
  // throughout.
  static const std::map<QString, Member> members = {
      {"Label1", [](TMainForm& f) -> QWidget* { return f.Label1; }},
      {"Label2", [](TMainForm& f) -> QWidget* { return f.Label2; }},
      {"cartella", [](TMainForm& f) -> QWidget* { return f.cartella; }},
      {"Label3", [](TMainForm& f) -> QWidget* { return f.Label3; }},
      {"LastSaved_Astorb", [](TMainForm& f) -> QWidget* { return f.LastSaved_Astorb; }},
      {"Astorb_dat_size", [](TMainForm& f) -> QWidget* { return f.Astorb_dat_size; }},
      {"Asteroid_cat_size", [](TMainForm& f) -> QWidget* { return f.Asteroid_cat_size; }},
      {"Label4", [](TMainForm& f) -> QWidget* { return f.Label4; }},
      {"Label5", [](TMainForm& f) -> QWidget* { return f.Label5; }},
      {"LastSaved_Asteroid", [](TMainForm& f) -> QWidget* { return f.LastSaved_Asteroid; }},
      {"Label6", [](TMainForm& f) -> QWidget* { return f.Label6; }},
      {"Asteroid", [](TMainForm& f) -> QWidget* { return f.Asteroid; }},
      {"STATUS", [](TMainForm& f) -> QWidget* { return f.STATUS; }},
      {"Scarica", [](TMainForm& f) -> QWidget* { return f.Scarica; }},
      {"Memo1", [](TMainForm& f) -> QWidget* { return f.Memo1; }},
      {"Tutti", [](TMainForm& f) -> QWidget* { return f.Tutti; }},
      {"diecimila", [](TMainForm& f) -> QWidget* { return f.diecimila; }},
      {"StatusBar1", [](TMainForm& f) -> QWidget* { return f.StatusBar1; }},
      {"OnlyFirst", [](TMainForm& f) -> QWidget* { return f.OnlyFirst; }},
      {"NumeroRigheDa", [](TMainForm& f) -> QWidget* { return f.NumeroRigheDa; }},
      {"CreateOnly", [](TMainForm& f) -> QWidget* { return f.CreateOnly; }},
      {"DeleteAfterDownload", [](TMainForm& f) -> QWidget* { return f.DeleteAfterDownload; }},
      {"NumeroRigheA", [](TMainForm& f) -> QWidget* { return f.NumeroRigheA; }},
      {"FTP_Group", [](TMainForm& f) -> QWidget* { return f.FTP_Group; }},
      {"BitBtn1", [](TMainForm& f) -> QWidget* { return f.BitBtn1; }},
  };
  return members;
}

// The caption or text a component shows.
QString ShownText(QWidget* widget) {
  // Tried in this order, so a label, button or plain text edit is read through its own getter; a
  // widget matching none of the casts gives an empty string.
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  if (auto* bar = qobject_cast<QStatusBar*>(widget)) return bar->currentMessage();
  // A radio group shows as its items' captions in index order joined with a bar, the form the
  // design rows use.
  if (auto* group = qobject_cast<orbcat::ui::RadioGroup*>(widget)) {
    QStringList items;
    for (int index = 0; index < group->count(); ++index) items << group->item(index)->text();
    return items.join(QLatin1Char('|'));
  }
  return QString();
}

// Fifteen newline-ended lines, so splitting on newlines gives sixteen with an empty last one; the
// third and fifth lines hold the default publisher address and mirror text, which other addresses
// replace.
const QString kHelpText = QStringLiteral(
    " Program connects to the selected web site \n"
    "\n"
    " https://ftp.lowell.edu/pub/elgb/astorb.dat.gz\n"
    "       or in mirrored astorb.dat file every night at 00:01\n"
    " qor \n"
    "  \n"
    " Download the ASTORB.DAT file and convert in ASTEROID.CAT file\n"
    "\n"
    " Default convert the first 9999 asteroids \n"
    " or ALL or SELECTED as is requested\n"
    " The conversion does not use external programs\n"
    "\n"
    " This program must be saved in the folder\n"
    " C: \\ SkyMap Pro 11 \\ Data\n"
    " or the same folder where the asteroid.cat files are present\n");

}  // namespace

class WindowDesignTest : public QObject {
  Q_OBJECT

 private slots:
  void components_data();
  void components();
  void everyComponentIsAMemberWithItsName();
  void window();
  void tabOrder();
  void defaults();
  void hintsAndColours();
  void downloadButtonIsRedOnlyWhileEnabled();
  void helpTextHasSixteenLines();
  void fontIsTheDesignFontOrAnElevenPixelSansSerif();
  void noCaptionIsCutOff_data();
  void noCaptionIsCutOff();
  void controlsStayPutWhenResized();
};

void WindowDesignTest::components_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  // The row's data tag is the component's name, which the test passes to findChild.
  const auto row = [](const char* name, const char* kind, QRect geometry, const QString& text) {
    QTest::newRow(name) << QString::fromLatin1(kind) << geometry << text;
  };
  row("Label1", "orbcat::ui::LinkLabel", {32, 405, 198, 13}, QString::fromStdString(orbcat::Settings{}.link1));
  row("Label2", "orbcat::ui::LinkLabel", {256, 405, 213, 13}, QString::fromStdString(orbcat::Settings{}.link2));
  row("cartella", "QLabel", {32, 371, 34, 13}, "cartella");
  row("Label3", "QLabel", {160, 90, 15, 13}, "TO");
  row("LastSaved_Astorb", "QLabel", {32, 112, 119, 13}, "Astorb.dat last download ");
  row("Astorb_dat_size", "QLabel", {64, 128, 6, 13}, "0");
  row("Asteroid_cat_size", "QLabel", {400, 128, 6, 13}, "0");
  row("Label4", "QLabel", {32, 128, 26, 13}, "Size: ");
  row("Label5", "QLabel", {312, 128, 83, 13}, "Asteroid.cat size: ");
  row("LastSaved_Asteroid", "QLabel", {312, 112, 119, 13}, "Asteroid.cat last saved    ");
  row("Label6", "QLabel", {440, 176, 43, 13}, "STATUS");
  row("Asteroid", "QLabel", {392, 152, 38, 13}, "Asteroid");
  row("STATUS", "QPlainTextEdit", {384, 192, 177, 153}, "Ready");
  row("Scarica", "QPushButton", {312, 48, 257, 25}, "Download astorb.dat and create ASTEROID.CAT");
  row("Memo1", "QPlainTextEdit", {32, 152, 345, 209}, kHelpText);
  row("Tutti", "QRadioButton", {24, 40, 89, 17}, "All asteroids");
  row("diecimila", "QRadioButton", {24, 64, 89, 17}, "Only first 9999");
  row("StatusBar1", "QStatusBar", {0, 429, 604, 19}, "Asteroid data for Skymap Pro");
  row("OnlyFirst", "QRadioButton", {24, 88, 57, 17}, "From");
  row("NumeroRigheDa", "orbcat::ui::RangeEdit", {88, 88, 57, 21}, "1");
  row("CreateOnly", "QCheckBox", {312, 77, 151, 17}, "Create Only - no download");
  row("DeleteAfterDownload", "QCheckBox", {312, 93, 200, 17}, "After dowload delete ASTORB.DAT");
  row("NumeroRigheA", "orbcat::ui::RangeEdit", {192, 88, 57, 21}, "500");
  row("FTP_Group", "orbcat::ui::RadioGroup", {17, 1, 488, 32},
      "https://ftp.lowell.edu/pub/elgb/astorb.dat.gz|qor mirrored daily");
  row("BitBtn1", "QPushButton", {512, 8, 75, 25}, "Check Mirror");
}

// A component must be a direct child of the form with the designed class name, caption and
// geometry, except that a label, check box or radio button may be wider than designed.
void WindowDesignTest::components() {
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  TMainForm form({}, {});
  QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(widget != nullptr);
  QCOMPARE(widget->parentWidget(), &form);
  QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
  QCOMPARE(ShownText(widget), text);
  if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QCheckBox*>(widget) != nullptr ||
      qobject_cast<QRadioButton*>(widget) != nullptr) {
    // As wide as designed, or wider where the font in use needs a few more pixels.
    const int needed = orbcat::ui::WidthForCaption(widget);
    // Growth is logged so a font that needs more room shows up in the test output without failing
    // the test.
    if (needed > geometry.width()) qInfo("%s grows by %d px", QTest::currentDataTag(), needed - geometry.width());
    geometry.setWidth(qMax(geometry.width(), needed));
  }
  QCOMPARE(widget->geometry(), geometry);
}

void WindowDesignTest::everyComponentIsAMemberWithItsName() {
  TMainForm form({}, {});
  // The count guards the map against losing or gaining a component unnoticed.
  QCOMPARE(Members().size(), std::size_t{25});  // and XPManifest1, which is not a widget
  for (const auto& [name, member] : Members()) {
    QWidget* widget = member(form);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->objectName(), name);
  }
  // The manifest member is checked by type at compile time because it is not a widget and cannot
  // be found by name.
  static_assert(std::is_same_v<decltype(form.XPManifest1), orbcat::ui::ManifestComponent>);
  QCOMPARE(QString::fromLatin1(orbcat::ui::ManifestComponent::kCommonControlsVersion), QStringLiteral("6.0.0.0"));
}

void WindowDesignTest::window() {
  TMainForm form({}, {});
  // The caption is a literal of the design; it must still name the version the build is configured with.
  QCOMPARE(form.windowTitle(), QStringLiteral("Ver. %1  -  06/30/2022").arg(QLatin1String(orbcat::kVersionText)));
  QCOMPARE(form.size(), QSize(604, 448));
  QCOMPARE(form.objectName(), QStringLiteral("MainForm"));
  QVERIFY(form.isWindow());
  // With no layout the controls keep the positions given to them, which controlsStayPutWhenResized
  // relies on.
  QCOMPARE(form.layout(), nullptr);  // controls are placed, not laid out
  const Qt::WindowFlags flags = form.windowFlags();
  QVERIFY(flags.testFlag(Qt::Window));
  QVERIFY(!flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
  // A zero minimum size together with the missing fixed-size hint leaves the window resizable.
  QCOMPARE(form.minimumSize(), QSize(0, 0));  // sizeable
  QCOMPARE(form.backgroundRole(), QPalette::Button);
  QVERIFY(form.autoFillBackground());
}

void WindowDesignTest::tabOrder() {
  TMainForm form({}, {});
  const QList<QWidget*> expected = {form.Scarica,       form.Memo1,      form.Tutti,
                                    form.diecimila,     form.OnlyFirst,  form.NumeroRigheDa,
                                    form.CreateOnly,    form.DeleteAfterDownload, form.STATUS,
                                    form.NumeroRigheA,  form.FTP_Group->item(0), form.FTP_Group->item(1),
                                    form.BitBtn1};
  // Walks the whole focus chain once from Scarica back to Scarica, keeping only the expected
  // widgets, so other widgets in the chain are ignored and only the relative order is compared.
  QList<QWidget*> chain;
  QWidget* widget = form.Scarica;
  do {
    if (expected.contains(widget)) chain << widget;
    widget = widget->nextInFocusChain();
  } while (widget != form.Scarica);
  QCOMPARE(chain, expected);
  // A set of radio buttons is one tab stop, its checked item; the others take focus by click or
  // by the arrow keys.
  const QList<QWidget*> unchecked_items = {form.Tutti, form.OnlyFirst, form.FTP_Group->item(0)};
  for (QWidget* stop : expected) {
    const bool tab_stop = !unchecked_items.contains(stop);
    QVERIFY2(stop->focusPolicy() & Qt::ClickFocus, qPrintable(stop->objectName()));
    QVERIFY2(((stop->focusPolicy() & Qt::TabFocus) != 0) == tab_stop, qPrintable(stop->objectName()));
  }
  for (QWidget* label : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.cartella)}) {
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }
}

void WindowDesignTest::defaults() {
  TMainForm form({}, {});
  QVERIFY(!form.Tutti->isChecked());
  QVERIFY(form.diecimila->isChecked());
  QVERIFY(!form.OnlyFirst->isChecked());
  QVERIFY(!form.CreateOnly->isChecked());
  QVERIFY(!form.DeleteAfterDownload->isChecked());
  // Index 1 is the second source item; ReadRunOptions below reports it as the mirror source.
  QCOMPARE(form.FTP_Group->itemIndex(), 1);
  QCOMPARE(form.FTP_Group->columns(), 2);
  QCOMPARE(form.statusLog(), QStringList{QStringLiteral("Ready")});
  QVERIFY(form.STATUS->isReadOnly());
  QVERIFY(form.Memo1->isReadOnly());
  QVERIFY(!form.runProgressBar()->isVisibleTo(&form));
  // The run options are read straight from the default controls: the checked diecimila gives
  // kFirst9999 and the range fields give their design texts as strings.
  const orbcat::RunOptions options = form.ReadRunOptions();
  QCOMPARE(options.mode, orbcat::SelectionMode::kFirst9999);
  QCOMPARE(options.range_start_text, std::string("1"));
  QCOMPARE(options.range_end_text, std::string("500"));
  QVERIFY(options.source == orbcat::Source::kMirror);
  QVERIFY(!options.conversion_only);
  QVERIFY(!options.delete_afterwards);
}

void WindowDesignTest::hintsAndColours() {
  TMainForm form({}, {});
  QCOMPARE(form.Label1->toolTip(), QStringLiteral("open link"));
  QCOMPARE(form.Label2->toolTip(), QStringLiteral("open link"));
  QCOMPARE(form.Scarica->toolTip(),
           QStringLiteral("Connect to web site selected, download astorb.dat file, and process it"));
  QCOMPARE(form.BitBtn1->toolTip(), QStringLiteral("Open a new browser window to check the mirror status"));
  const QStringList with_hint = {"Label1", "Label2", "Scarica", "BitBtn1"};
  for (const auto& [name, member] : Members()) {
    // Any component not in with_hint must have no tooltip, so a new hint on another control fails
    // here.
    if (!with_hint.contains(name)) QVERIFY2(member(form)->toolTip().isEmpty(), qPrintable(name));  // no other hint
  }
  QCOMPARE(form.STATUS->palette().color(QPalette::Base), QColor(221, 238, 238));
  QCOMPARE(form.STATUS->frameShape(), QFrame::Box);
  QCOMPARE(form.STATUS->frameShadow(), QFrame::Plain);
  QCOMPARE(form.Memo1->frameShape(), QFrame::Box);
  QCOMPARE(form.FTP_Group->frameShape(), QFrame::Box);
  QCOMPARE(form.FTP_Group->frameShadow(), QFrame::Plain);
}

namespace {

// Pixels of the button that are clearly red: the red text (anti-aliased), never the frame.
int RedPixels(QWidget* widget) {
  // Red is counted in the rendered image, so the test sees what the style actually paints rather
  // than the palette alone.
  const QImage image = widget->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // A pixel counts when its red exceeds its stronger other channel by more than 80: pure red
      // (255, 0, 0) counts with 255, a grey such as (128, 128, 128) gives 0 and does not.
      if (pixel.red() - qMax(pixel.green(), pixel.blue()) > 80) ++red;
    }
  }
  return red;
}

}  // namespace

void WindowDesignTest::downloadButtonIsRedOnlyWhileEnabled() {
  TMainForm form({}, {});
  const QPalette palette = form.Scarica->palette();
  QCOMPARE(palette.color(QPalette::Active, QPalette::ButtonText), QColor(255, 0, 0));
  QCOMPARE(palette.color(QPalette::Inactive, QPalette::ButtonText), QColor(255, 0, 0));
  // The disabled colour must be the style's own for this button class, so that disabling the
  // button removes the red as the next check shows.
  const QColor style_disabled = QApplication::palette(form.Scarica).color(QPalette::Disabled, QPalette::ButtonText);
  QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), style_disabled);
  QVERIFY(style_disabled != QColor(255, 0, 0));
  // The enabled button must paint some red; after disabling it, none may remain.
  QVERIFY(RedPixels(form.Scarica) > 0);
  form.Scarica->setEnabled(false);  // as during a run
  QCOMPARE(RedPixels(form.Scarica), 0);
}

void WindowDesignTest::helpTextHasSixteenLines() {
  orbcat::ui::WindowAddresses addresses;
  addresses.publisher_url = "https://example.org/astorb.dat.gz";
  addresses.mirror_host = "mirror.example.org";
  // Different addresses check that the help text and the first source item are built from the
  // addresses given, not fixed.
  TMainForm form(addresses, {});
  const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 16);
  QCOMPARE(form.Memo1->document()->blockCount(), 16);
  QCOMPARE(lines[2], QStringLiteral(" https://example.org/astorb.dat.gz"));
  QCOMPARE(lines[4], QStringLiteral(" mirror.example.org "));
  QCOMPARE(lines[5], QStringLiteral("  "));
  QCOMPARE(lines[13], QStringLiteral(" C: \\ SkyMap Pro 11 \\ Data"));
  // The final newline leaves an empty sixteenth line, which the document also counts as a block.
  QCOMPARE(lines[15], QString());
  QCOMPARE(form.FTP_Group->item(0)->text(), QStringLiteral("https://example.org/astorb.dat.gz"));
}

void WindowDesignTest::fontIsTheDesignFontOrAnElevenPixelSansSerif() {
  TMainForm form({}, {});
  QCOMPARE(form.font().pixelSize(), 11);
  const QStringList acceptable = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                                  "Arial", "Helvetica", "DejaVu Sans"};
  // The family must be one of the listed sans-serif faces and actually installed, so a substituted
  // family name does not pass.
  QVERIFY2(acceptable.contains(form.font().family()), qPrintable(form.font().family()));
  QVERIFY(QFontDatabase::families().contains(form.font().family()));
  QCOMPARE(form.Scarica->font().pixelSize(), 11);  // the controls take the window's font
  QCOMPARE(form.cartella->font(), form.font());
}

void WindowDesignTest::noCaptionIsCutOff_data() {
  QTest::addColumn<QString>("name");
  for (const auto& [name, member] : Members()) QTest::newRow(qPrintable(name)) << name;
}

// Each component is checked with the test that fits its kind; a radio group is checked through its
// two items, since they carry the captions.
void WindowDesignTest::noCaptionIsCutOff() {
  QFETCH(QString, name);
  TMainForm form({}, {});
  QWidget* widget = Members().at(name)(form);
  QList<QWidget*> parts = {widget};
  if (auto* group = qobject_cast<orbcat::ui::RadioGroup*>(widget)) parts = {group->item(0), group->item(1)};
  for (QWidget* part : parts) {
    if (auto* label = qobject_cast<QLabel*>(part)) {
      QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
      QVERIFY(label->height() >= label->fontMetrics().height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(part)) {
      const int needed = orbcat::ui::WidthForCaption(button);
      QVERIFY2(needed <= button->width(),
               qPrintable(QStringLiteral("%1 needs %2, has %3").arg(name).arg(needed).arg(button->width())));
    } else if (auto* edit = qobject_cast<QLineEdit*>(part)) {
      // A line edit needs the font's height plus 4 pixels so the text is not clipped.
      QVERIFY(edit->fontMetrics().height() + 4 <= edit->height());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(part)) {
      // Line counts and cursor positions are only valid after the text has been laid out, which
      // happens on show.
      form.show();  // lays the text out
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      for (QTextBlock line = memo->document()->begin(); line.isValid(); line = line.next()) {
        QCOMPARE(line.layout()->lineCount(), 1);  // not wrapped
        // Blank lines are still checked for wrapping above but not for visibility.
        if (line.text().trimmed().isEmpty()) continue;
        // Each line with text must end above the bottom of the viewport, so the help text is
        // readable without scrolling.
        QVERIFY2(memo->cursorRect(QTextCursor(line)).bottom() < memo->viewport()->height(), qPrintable(line.text()));
      }
    }
  }
}

void WindowDesignTest::controlsStayPutWhenResized() {
  TMainForm form({}, {});
  // The window is shown first so the resize below is delivered and acted on.
  form.show();  // a hidden window gets its resize events only when shown
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  std::map<QString, QRect> before;
  for (const auto& [name, member] : Members()) before[name] = member(form)->geometry();
  form.resize(900, 700);
  // Waits until the new size is reported, since a shown window's resize may not be applied at
  // once.
  QTRY_COMPARE(form.size(), QSize(900, 700));
  for (const auto& [name, member] : Members()) {
    if (name == QStringLiteral("StatusBar1")) continue;
    QCOMPARE(member(form)->geometry(), before[name]);
  }
  // The status bar alone follows the window: 700 - 19 gives its top at 681, and it spans the full
  // 900 width.
  QCOMPARE(form.StatusBar1->geometry(), QRect(0, 681, 900, 19));  // docked at the bottom edge
}

QTEST_MAIN(WindowDesignTest)
#include "window_design_test.moc"
