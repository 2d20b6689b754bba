// The window's small handlers and its status panel: the links, a refused or invalid range, and
// what FormShow shows. The keyboard and the range edits are in window_keyboard_test.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "Main.h"
#include "window_test_support.h"

using orbcat::testing::FocusName;
using orbcat::testing::MessageRecorder;
using orbcat::testing::QtTempFolder;
using orbcat::testing::TestEnvironment;
using orbcat::testing::UrlRecorder;

namespace {

// Noon of a day in local time, far from midnight so that the date shown does not depend on the
// time zone.
orbcat::Clock::time_point LocalNoon(int year, int month, int day) {
  // Builds the time point by adding the date's milliseconds since the Unix epoch to Clock's zero
  // point, so the result matches Clock only if Clock counts from that epoch; noon keeps a few
  // hours of offset from moving the date.
  const QDateTime noon(QDate(year, month, day), QTime(12, 0));
  return orbcat::Clock::time_point{} + std::chrono::milliseconds(noon.toMSecsSinceEpoch());
}

// Sets the file's modification time through std::chrono::file_clock::from_sys, so `when` must be a
// system-clock time point; the status panel then reads back exactly this time.
void SetModified(const QtTempFolder& folder, const QString& name, orbcat::Clock::time_point when) {
  std::filesystem::last_write_time(folder.path(name).toStdString(), std::chrono::file_clock::from_sys(when));
}

}  // namespace

class WindowBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void linksOpenTheirAddressesAndTouchNothing_data();
  void linksOpenTheirAddressesAndTouchNothing();
  void refusedRangeChangesNothing_data();
  void refusedRangeChangesNothing();
  void invalidRangeTextIsReportedByTheGeneralErrorHandler_data();
  void invalidRangeTextIsReportedByTheGeneralErrorHandler();
  void statusPanel_data();
  void statusPanel();
  void statusPanelFollowsTheLocale();
  void formShowSetsThePathsAndFolder();
};

void WindowBehaviourTest::initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

void WindowBehaviourTest::linksOpenTheirAddressesAndTouchNothing_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QUrl>("address");
  QTest::newRow("Label1") << "Label1" << QUrl(QStringLiteral("https://links.example.org/one"));
  QTest::newRow("Label2") << "Label2" << QUrl(QStringLiteral("https://links.example.org/two"));
  QTest::newRow("Check Mirror") << "BitBtn1" << QUrl(QStringLiteral("https://mirror.example.org/astorbceck.asp"));
}

// The recorders are created after the window is exposed, so they hold only what the click caused;
// the click must open exactly the one address and leave the status log, the folder, the message
// boxes and the window as they were.
void WindowBehaviourTest::linksOpenTheirAddressesAndTouchNothing() {
  QFETCH(QString, control);
  QFETCH(QUrl, address);
  QtTempFolder folder;
  orbcat::ui::WindowAddresses addresses;
  addresses.link1 = "https://links.example.org/one";
  addresses.link2 = "https://links.example.org/two";
  addresses.mirror_host = "mirror.example.org";
  // The link rows take their addresses from these fields, and the Check Mirror row's address is
  // built from mirror_host with a fixed path, as the third data row expects.
  TMainForm form(addresses, {}, TestEnvironment(folder));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  UrlRecorder urls;
  MessageRecorder messages;
  QTest::mouseClick(form.findChild<QWidget*>(control), Qt::LeftButton);
  QCOMPARE(urls.opened, QList<QUrl>{address});
  QCOMPARE(form.statusLog(), QStringList{QStringLiteral("Ready")});
  QVERIFY(folder.entries().isEmpty());
  QVERIFY(messages.shown.isEmpty());
  QVERIFY(form.isVisible());
}

// Each row is a range the form refuses without a message: the start after the end (5 to 2), a zero
// start, or a negative start.
void WindowBehaviourTest::refusedRangeChangesNothing_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::newRow("start after end") << "5" << "2";
  QTest::newRow("start 0") << "0" << "5";
  QTest::newRow("negative start") << "-3" << "5";
}

// A refused range must not start a run: no box, no busy cursor left behind, no file written or
// removed (astorb.dat stays the only entry), and the download button stays enabled.
void WindowBehaviourTest::refusedRangeChangesNothing() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QtTempFolder folder;
  folder.write(QStringLiteral("astorb.dat"), orbcat::testing::AstorbFile(3));
  TMainForm form({}, {}, TestEnvironment(folder));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  MessageRecorder messages;
  form.OnlyFirst->setChecked(true);
  form.NumeroRigheDa->setText(from);
  form.NumeroRigheA->setText(to);
  QTest::mouseClick(form.Scarica, Qt::LeftButton);
  QVERIFY(!form.isRunning());
  QVERIFY(messages.shown.isEmpty());
  QCOMPARE(form.statusLog(), QStringList{QStringLiteral("Ready")});
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  QCOMPARE(folder.entries(), QStringList{QStringLiteral("astorb.dat")});
  QVERIFY(form.Scarica->isEnabled());
  QVERIFY(form.isVisible());
}

// The expected text quotes the field's own text; when both fields are invalid the TO field is the
// one named (2. rather than 1.5), and 2147483648 is one past the largest signed 32-bit integer, so
// it counts as invalid.
void WindowBehaviourTest::invalidRangeTextIsReportedByTheGeneralErrorHandler_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("message");
  QTest::newRow("full stop in TO") << "1" << "." << "'.' is not a valid integer value.";
  QTest::newRow("empty From") << "" << "500" << "'' is not a valid integer value.";
  QTest::newRow("both invalid: TO named") << "1.5" << "2." << "'2.' is not a valid integer value.";
  QTest::newRow("beyond 32 bits") << "1" << "2147483648" << "'2147483648' is not a valid integer value.";
}

void WindowBehaviourTest::invalidRangeTextIsReportedByTheGeneralErrorHandler() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, message);
  QtTempFolder folder;
  TMainForm form({}, {}, TestEnvironment(folder));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  MessageRecorder messages;
  form.OnlyFirst->setChecked(true);
  form.NumeroRigheDa->setText(from);
  form.NumeroRigheA->setText(to);
  // Calls the handler directly, so the message asserted is the one raised from parsing the range.
  form.ScaricaClick();
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown[0].request.text, message);
  // The caption keeps its trailing space; the box is a critical icon with OK alone.
  QCOMPARE(messages.shown[0].request.caption, QStringLiteral("ASTEROID.CAT "));
  QCOMPARE(messages.shown[0].request.icon, QMessageBox::Critical);
  QCOMPARE(messages.shown[0].request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(!form.isRunning());
  QCOMPARE(form.statusLog(), QStringList{QStringLiteral("Ready")});
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  QVERIFY(folder.entries().isEmpty());
  QVERIFY(form.isVisible());
}

// Which label shows which caption, in the locale's words. The rounding of counts and ages and the
// grouping of digits are the shared texts' (form_test).
void WindowBehaviourTest::statusPanel_data() {
  using std::chrono::hours;
  // Each size is a count of bytes written to the file, and -1 leaves the file out so its caption
  // shows no date.
  QTest::addColumn<qint64>("astorbSize");           // -1: no file
  QTest::addColumn<qint64>("astorbHoursOld");       // negative: in the future
  QTest::addColumn<qint64>("catalogSize");          // -1: no file
  QTest::addColumn<qint64>("catalogHoursOld");
  QTest::addColumn<QStringList>("captions");        // the two dates, the two sizes, the count
  const QString astorb = QStringLiteral("Astorb.dat last download ");
  const QString catalog = QStringLiteral("Asteroid.cat last saved    ");
  // The count in the last caption follows the catalogue size over 138 bytes: 1,379,862 / 138 =
  // 9,999, and 138 bytes give 1; with no catalogue the count is 0.
  QTest::newRow("no files") << qint64{-1} << qint64{0} << qint64{-1} << qint64{0}
                            << QStringList{astorb, catalog, "0", "0", "there are 0 asteroids "};
  QTest::newRow("first 9999 catalogue, 36 h old")
      << qint64{-1} << qint64{0} << qint64{1379862} << qint64{36}
      << QStringList{astorb, catalog + "6/30/22 - 2 days ago", "0", "1,379,862 Byte", "there are 9,999 asteroids "};
  // 36 hours ahead of the file gives the same 2 days ago as 36 hours behind it in the previous
  // row, so the age shown is taken without its sign and 1.5 days comes out as 2.
  QTest::newRow("astorb.dat only, 36 h in the future")
      << qint64{0} << qint64{-36} << qint64{-1} << qint64{0}
      << QStringList{astorb + "6/30/22 - 2 days ago", catalog, "0 Byte", "0", "there are 0 asteroids "};
  QTest::newRow("both, a year old")
      << qint64{1234567} << qint64{24 * 365} << qint64{138} << qint64{24 * 365}
      << QStringList{astorb + "6/30/22 - 365 days ago", catalog + "6/30/22 - 365 days ago", "1,234,567 Byte",
                     "138 Byte", "there are 1 asteroids "};
}

// Both files are written at the same noon, and the clock is set from each file's age in turn.
void WindowBehaviourTest::statusPanel() {
  QFETCH(qint64, astorbSize);
  QFETCH(qint64, astorbHoursOld);
  QFETCH(qint64, catalogSize);
  QFETCH(qint64, catalogHoursOld);
  QFETCH(QStringList, captions);
  QtTempFolder folder;
  const orbcat::Clock::time_point written = LocalNoon(2022, 6, 30);
  orbcat::ui::WindowEnvironment environment = TestEnvironment(folder);
  if (astorbSize >= 0) {
    folder.write(QStringLiteral("astorb.dat"), QByteArray(astorbSize, 'a'));
    SetModified(folder, QStringLiteral("astorb.dat"), written);
    environment.now = [=] { return written + std::chrono::hours(astorbHoursOld); };
  }
  if (catalogSize >= 0) {
    folder.write(QStringLiteral("asteroid.cat"), QByteArray(catalogSize, 'c'));
    SetModified(folder, QStringLiteral("asteroid.cat"), written);
    // When both files exist, this later assignment replaces the astorb clock, so the catalogue's
    // age decides the clock; the both-files row gives equal ages so either would do.
    environment.now = [=] { return written + std::chrono::hours(catalogHoursOld); };
  }
  TMainForm form({}, {}, environment);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QStringList shown = {form.LastSaved_Astorb->text(), form.LastSaved_Asteroid->text(),
                             form.Astorb_dat_size->text(), form.Asteroid_cat_size->text(), form.Asteroid->text()};
  QCOMPARE(shown, captions);
  // The size label of astorb.dat is left out of this width check; each other caption must fit its
  // label at the font in use.
  for (QLabel* label : {form.LastSaved_Astorb, form.LastSaved_Asteroid, form.Asteroid_cat_size, form.Asteroid}) {
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
  }
}

// A German locale groups the digits with full stops (1.379.862) and writes the date as
// day.month.year, while the words around the numbers stay English; with now equal to the write
// time the age is 0 days.
void WindowBehaviourTest::statusPanelFollowsTheLocale() {
  QtTempFolder folder;
  folder.write(QStringLiteral("asteroid.cat"), QByteArray(1379862, 'c'));
  const orbcat::Clock::time_point written = LocalNoon(2022, 6, 30);
  SetModified(folder, QStringLiteral("asteroid.cat"), written);
  orbcat::ui::WindowEnvironment environment = TestEnvironment(folder);
  environment.locale = QLocale(QLocale::German, QLocale::Germany);
  environment.now = [=] { return written; };
  TMainForm form({}, {}, environment);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.Asteroid_cat_size->text(), QStringLiteral("1.379.862 Byte"));
  QCOMPARE(form.Asteroid->text(), QStringLiteral("there are 9.999 asteroids "));
  QCOMPARE(form.LastSaved_Asteroid->text(), QStringLiteral("Asteroid.cat last saved    30.06.22 - 0 days ago"));
}

// The folder caption shows its design text until FormShow replaces it, so it is read once before
// show.
void WindowBehaviourTest::formShowSetsThePathsAndFolder() {
  QtTempFolder folder;
  TMainForm form({}, {}, TestEnvironment(folder));
  QCOMPARE(form.cartella->text(), QStringLiteral("cartella"));  // until the window is shown
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const std::string working_folder = folder.folder();
  QCOMPARE(form.cartella->text(), QStringLiteral("Working folder: ") + QString::fromStdString(working_folder));
  // The paths are the folder text with the file name appended directly, so folder() must already
  // end in a separator; nothing is created just by showing the window.
  QCOMPARE(form.astorbDatPath(), working_folder + "astorb.dat");
  QCOMPARE(form.asteroidCatPath(), working_folder + "asteroid.cat");
  QVERIFY(folder.entries().isEmpty());
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // Activation is awaited first because the focus widget is only meaningful in the active window.
  QCOMPARE(FocusName(form), QStringLiteral("Scarica"));  // the first control in tab order
}

QTEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
