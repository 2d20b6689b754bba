// The run behind the button, with an injected downloader: the status log, the catalogue, the
// window closing, the download failure, a conversion error, progress, and closing mid-run.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "Main.h"
#include "window_test_support.h"

using orbcat::DownloadResult;
using orbcat::testing::MessageRecorder;
using orbcat::testing::QtTempFolder;
using orbcat::testing::TestEnvironment;

namespace {

// Thirty records in every fixture astorb.dat, which bounds the ranges in wholeRun_data.
constexpr int kFixtureLines = 30;

// Fetches from a table of addresses held in memory, and remembers which addresses it fetched.
struct FakeServer {
  // The full fixture, written whole to every destination whatever address was asked for.
  QByteArray content = orbcat::testing::AstorbFile(kFixtureLines);
  // Guards fetched, since the downloader appends to it from the run while the test reads it
  // afterwards.
  std::mutex mutex;
  QStringList fetched;

  orbcat::Downloader Downloader() {
    // Captures this, so the FakeServer must outlive every run the form makes with it. The address
    // is recorded before writing, so a failed write still counts as a fetch.
    return [this](const std::string& url, const std::string& destination, orbcat::RunFrontEnd&) {
      {
        std::lock_guard lock(mutex);
        fetched << QString::fromStdString(url);
      }
      QFile file(QString::fromStdString(destination));
      // A failed open or a short write is reported as a local-file failure rather than a finished
      // download.
      if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return DownloadResult::Failed(orbcat::DownloadCause::kLocalFile, "cannot write");
      }
      return DownloadResult::Done();
    };
  }
};

// Fails every call with an HTTP status cause; its "HTTP 404" becomes the second line of the
// window's error box. Conversion-only tests use it too, since such a run never downloads.
orbcat::Downloader FailingDownloader() {
  return [](const std::string&, const std::string&, orbcat::RunFrontEnd&) {
    return DownloadResult::Failed(orbcat::DownloadCause::kHttpStatus, "HTTP 404");
  };
}

// Reports half of the download done, then waits until the test releases it or the run is asked
// to stop.
struct HeldDownload {
  // Set by the test and read by the download loop, or set by that loop and read by the test;
  // atomic because the run and the test use them concurrently.
  std::atomic<bool> release{false};
  std::atomic<bool> saw_stop{false};

  orbcat::Downloader Downloader() {
    return [this](const std::string&, const std::string& destination, orbcat::RunFrontEnd& front_end) {
      // Reports 500 of 1000, which the progress bar shows as value 500 and maximum 1000.
      front_end.ReportProgress({orbcat::RunStage::kDownload, 500, 1000, 0});
      // Checks for a stop every 2 ms until released, so a stop asked for by closing the window is
      // seen quickly.
      while (!release.load()) {
        if (front_end.StopRequested()) {
          saw_stop.store(true);
          // Returns before the destination is opened, so an interrupted run has written nothing
          // there.
          return DownloadResult::Interrupted();
        }
        QThread::msleep(2);
      }
      QFile file(QString::fromStdString(destination));
      // Once released, writes three records, giving a 3 × 138 = 414-byte catalogue.
      const QByteArray content = orbcat::testing::AstorbFile(3);
      const bool written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
      return written ? DownloadResult::Done() : DownloadResult::Failed(orbcat::DownloadCause::kLocalFile, "cannot write");
    };
  }
};

orbcat::ui::WindowEnvironment QuickClose(const QtTempFolder& folder) {
  orbcat::ui::WindowEnvironment environment = TestEnvironment(folder);
  environment.close_pause = std::chrono::milliseconds(0);
  return environment;
}

const QStringList kFullLog = {"Connecting FTP site", "Downloading astorb.dat", "Downloading completed",
                              "Converting astorb.dat", "astorb.dat converted", "Finished"};
// A conversion-only run skips the three download lines and starts at the conversion.
const QStringList kConversionLog = {"Converting astorb.dat", "astorb.dat converted", "Finished"};

// Returns false if the window is not exposed in time, so callers wrap it in QVERIFY.
bool ShowAndWait(TMainForm& form) {
  form.show();
  return QTest::qWaitForWindowExposed(&form);
}

}  // namespace

class WindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
  void wholeRun_data();
  void wholeRun();
  void finishedWindowWaitsASecondWithTheBusyCursorThenCloses();
  void downloadFailureShowsTheMessageAndCloses();
  void conversionErrorKeepsTheWindowOpen();
  void windowKeepsPaintingAndShowsProgressDuringTheRun();
  void closingDuringTheRunStopsItCleanly();
  void convertsInAFolderWhoseNameIsNotText();
};

// Source 0 fetches the publisher's file and 1 the mirror's. From 3 To 7 gives records 3 to 7, five
// records; From 29 To 10000 fetches the mirror's full file, but the fixture ends at 30, so two
// records remain; From 100 To 200 lies past the end and gives an empty catalogue, where
// firstRecord is not checked.
void WindowRunTest::wholeRun_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<int>("source");
  QTest::addColumn<bool>("conversionOnly");
  QTest::addColumn<bool>("deleteAfterwards");
  QTest::addColumn<QStringList>("fetched");
  QTest::addColumn<int>("firstRecord");
  QTest::addColumn<int>("records");
  QTest::addColumn<QStringList>("log");
  const QString mirror9999 = QStringLiteral("http://qor/public/astorb_9999.txt");
  const QString mirrorFull = QStringLiteral("http://qor/public/astorb.txt");
  const QString publisher = QStringLiteral("https://ftp.lowell.edu/pub/elgb/astorb.dat.gz");
  QTest::newRow("defaults: mirror, first 9999") << "diecimila" << "1" << "500" << 1 << false << false
                                                << QStringList{mirror9999} << 1 << kFixtureLines << kFullLog;
  QTest::newRow("all from the publisher") << "Tutti" << "1" << "500" << 0 << false << false
                                          << QStringList{publisher} << 1 << kFixtureLines << kFullLog;
  QTest::newRow("range 3 to 7, mirror") << "OnlyFirst" << "3" << "7" << 1 << false << false
                                        << QStringList{mirror9999} << 3 << 5 << kFullLog;
  QTest::newRow("range to 10000, mirror's full file") << "OnlyFirst" << "29" << "10000" << 1 << false << false
                                                      << QStringList{mirrorFull} << 29 << 2 << kFullLog;
  QTest::newRow("range beyond the file") << "OnlyFirst" << "100" << "200" << 1 << false << false
                                         << QStringList{mirror9999} << 0 << 0 << kFullLog;
  QTest::newRow("conversion only") << "diecimila" << "1" << "500" << 1 << true << false << QStringList{} << 1
                                   << kFixtureLines << kConversionLog;
  QTest::newRow("conversion only, then delete") << "OnlyFirst" << "2" << "4" << 1 << true << true << QStringList{}
                                                << 2 << 3 << kConversionLog;
}

void WindowRunTest::wholeRun() {
  QFETCH(QString, mode);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(int, source);
  QFETCH(bool, conversionOnly);
  QFETCH(bool, deleteAfterwards);
  QFETCH(QStringList, fetched);
  QFETCH(int, firstRecord);
  QFETCH(int, records);
  QFETCH(QStringList, log);
  QtTempFolder folder;
  FakeServer server;
  // A conversion-only run needs an astorb.dat already in the folder.
  if (conversionOnly) folder.write(QStringLiteral("astorb.dat"), server.content);
  TMainForm form({}, server.Downloader(), QuickClose(folder));
  QVERIFY(ShowAndWait(form));
  MessageRecorder messages;
  form.findChild<QRadioButton*>(mode)->setChecked(true);
  form.NumeroRigheDa->setText(from);
  form.NumeroRigheA->setText(to);
  form.FTP_Group->setItemIndex(source);
  form.CreateOnly->setChecked(conversionOnly);
  form.DeleteAfterDownload->setChecked(deleteAfterwards);
  // The spy is made before the click so runEnded cannot be missed.
  QSignalSpy ended(&form, &TMainForm::runEnded);
  QTest::mouseClick(form.Scarica, Qt::LeftButton);
  QVERIFY(ended.wait(10000));
  QCOMPARE(form.statusLog(), log);
  QCOMPARE(server.fetched, fetched);
  QVERIFY(messages.shown.isEmpty());
  const QByteArray catalogue = folder.read(QStringLiteral("asteroid.cat"));
  // Every record is 138 bytes: the five records of the 3-to-7 row make 690 bytes, and zero records
  // an empty file.
  QCOMPARE(catalogue.size(), records * 138);
  if (records > 0) {
    // A record opens with its number right-justified in seven columns and a ")": record 3 starts "
    // 3)".
    QCOMPARE(catalogue.left(8), QByteArray::number(firstRecord).rightJustified(7, ' ') + ')');
    // Bytes 136 and 137 end the first record, so each is 136 characters plus CR LF.
    QCOMPARE(catalogue.mid(136, 2), QByteArray("\r\n"));
  }
  QStringList expected_files = {QStringLiteral("asteroid.cat")};
  // DeleteAfterDownload removes astorb.dat once the catalogue is made.
  if (!deleteAfterwards) expected_files.append(QStringLiteral("astorb.dat"));
  QCOMPARE(folder.entries(), expected_files);
  // The close comes from the run's end, after the pause, so it is polled rather than checked at
  // once.
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void WindowRunTest::finishedWindowWaitsASecondWithTheBusyCursorThenCloses() {
  QtTempFolder folder;
  FakeServer server;
  const orbcat::ui::WindowEnvironment environment = TestEnvironment(folder);
  // The test environment's default pause is one second, which this test watches run out.
  QCOMPARE(environment.close_pause, std::chrono::milliseconds(1000));
  TMainForm form({}, server.Downloader(), environment);
  QVERIFY(ShowAndWait(form));
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  QVERIFY(ended.wait(10000));
  QCOMPARE(form.statusLog().last(), QStringLiteral("Finished"));
  QVERIFY(form.isVisible());  // the pause has only begun
  QVERIFY(QGuiApplication::overrideCursor() != nullptr);
  // During the pause the wait cursor is still set and Scarica still disabled.
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QVERIFY(!form.Scarica->isEnabled());
  // Ten seconds only bounds the wait; the close is expected after about one.
  QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void WindowRunTest::downloadFailureShowsTheMessageAndCloses() {
  QtTempFolder folder;
  folder.write(QStringLiteral("astorb.dat"), "old astorb.dat\r\n");
  folder.write(QStringLiteral("asteroid.cat"), "old catalogue\r\n");
  TMainForm form({}, FailingDownloader(), QuickClose(folder));
  QVERIFY(ShowAndWait(form));
  MessageRecorder messages;
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  QVERIFY(ended.wait(10000));
  // Exactly one box is shown, while the window is still visible, and the window is already hidden
  // when runEnded arrives.
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown[0].request.text,
           QStringLiteral("Error downloading file ASTORB.DAT http://qor/public/astorb_9999.txt\nHTTP 404"));
  QCOMPARE(messages.shown[0].request.caption, QStringLiteral("ASTEROID.CAT "));
  QCOMPARE(messages.shown[0].request.icon, QMessageBox::NoIcon);
  QCOMPARE(messages.shown[0].request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(messages.shown[0].window_visible);
  QCOMPARE(form.statusLog(), (QStringList{"Connecting FTP site", "Downloading astorb.dat"}));
  QVERIFY(!form.isVisible());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  // Neither old file is touched, and no partial file is left beside them.
  QCOMPARE(folder.read(QStringLiteral("astorb.dat")), QByteArray("old astorb.dat\r\n"));
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")), QByteArray("old catalogue\r\n"));
  QCOMPARE(folder.entries(), (QStringList{"asteroid.cat", "astorb.dat"}));
}

// With CreateOnly checked and no astorb.dat, the conversion fails: a critical "File not found."
// box, and the window stays open with its controls enabled again for another try.
void WindowRunTest::conversionErrorKeepsTheWindowOpen() {
  QtTempFolder folder;
  folder.write(QStringLiteral("asteroid.cat"), "old catalogue\r\n");
  TMainForm form({}, FailingDownloader(), QuickClose(folder));
  QVERIFY(ShowAndWait(form));
  MessageRecorder messages;
  form.CreateOnly->setChecked(true);  // and there is no astorb.dat to convert
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  QVERIFY(ended.wait(10000));
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown[0].request.text, QStringLiteral("File not found."));
  QCOMPARE(messages.shown[0].request.caption, QStringLiteral("ASTEROID.CAT "));
  QCOMPARE(messages.shown[0].request.icon, QMessageBox::Critical);
  QCOMPARE(messages.shown[0].request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(form.statusLog(), QStringList{QStringLiteral("Converting astorb.dat")});
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  // Nothing closes it afterwards either: a close the run's end had scheduled (the pause is 0 ms
  // here) is posted before this marker, so it has happened once the marker has run.
  bool marker_ran = false;
  QTimer::singleShot(0, &form, [&marker_ran] { marker_ran = true; });
  QTRY_VERIFY(marker_ran);
  QVERIFY(form.isVisible());
  QVERIFY(form.Scarica->isEnabled());
  QVERIFY(form.CreateOnly->isEnabled());
  QVERIFY(!form.runProgressBar()->isVisible());
  // asteroid.cat is kept as it was, and no astorb.dat appears.
  QCOMPARE(folder.entries(), QStringList{QStringLiteral("asteroid.cat")});
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")), QByteArray("old catalogue\r\n"));
}

void WindowRunTest::windowKeepsPaintingAndShowsProgressDuringTheRun() {
  QtTempFolder folder;
  HeldDownload download;
  TMainForm form({}, download.Downloader(), QuickClose(folder));
  QVERIFY(ShowAndWait(form));
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  // Polled until the report of 500 of 1000 has reached the window.
  QTRY_VERIFY(form.runProgressBar()->isVisible());
  QCOMPARE(form.runProgressBar()->value(), 500);
  QCOMPARE(form.runProgressBar()->maximum(), 1000);
  QCOMPARE(form.statusLog(), (QStringList{"Connecting FTP site", "Downloading astorb.dat"}));
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Every input is disabled while the run holds in the download.
  for (QWidget* input : std::initializer_list<QWidget*>{form.Scarica, form.Tutti, form.diecimila, form.OnlyFirst,
                                                        form.NumeroRigheDa, form.NumeroRigheA, form.CreateOnly,
                                                        form.DeleteAfterDownload, form.FTP_Group}) {
    QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
  }
  const QImage painted = form.grab().toImage();  // the window's thread is free to paint
  QVERIFY(!painted.isNull());
  form.ScaricaClick();  // a second press while running starts nothing
  download.release.store(true);
  QVERIFY(ended.wait(10000));
  // Only the first press started a run: runEnded fires once.
  QCOMPARE(ended.size(), 1);
  QVERIFY(!form.runProgressBar()->isVisible());
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")).size(), 3 * 138);
}

void WindowRunTest::closingDuringTheRunStopsItCleanly() {
  QtTempFolder folder;
  folder.write(QStringLiteral("astorb.dat"), "old astorb.dat\r\n");
  folder.write(QStringLiteral("asteroid.cat"), "old catalogue\r\n");
  HeldDownload download;
  TMainForm form({}, download.Downloader(), QuickClose(folder));
  QVERIFY(ShowAndWait(form));
  MessageRecorder messages;
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  // The run is now inside the held download, so closing asks it to stop.
  QTRY_VERIFY(form.runProgressBar()->isVisible());
  QVERIFY(!form.close());  // refused for now: the run must first stop and clean up
  QVERIFY(ended.wait(10000));
  // The download saw the stop and returned interrupted; the window then closed itself with no
  // error box, since the stop was asked for.
  QVERIFY(download.saw_stop.load());
  QVERIFY(!form.isVisible());
  QVERIFY(messages.shown.isEmpty());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  // Both old files keep their bytes and nothing else is left in the folder.
  QCOMPARE(folder.entries(), (QStringList{"asteroid.cat", "astorb.dat"}));
  QCOMPARE(folder.read(QStringLiteral("astorb.dat")), QByteArray("old astorb.dat\r\n"));
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")), QByteArray("old catalogue\r\n"));
}

// The folder is named with a byte that is not UTF-8 ("dir\xff"): the window must use the name
// the system gave, not a decoded and re-encoded copy of it.
void WindowRunTest::convertsInAFolderWhoseNameIsNotText() {
  QtTempFolder scratch;
  // Built from std::string so the raw byte stays in the path; the fixture is written through
  // std::ofstream for the same reason.
  const std::string folder = scratch.folder() + "dir\xff/";
  std::filesystem::create_directory(folder);
  const QByteArray astorb = orbcat::testing::AstorbFile(kFixtureLines);
  std::ofstream(folder + "astorb.dat", std::ios::binary).write(astorb.constData(), astorb.size());
  orbcat::ui::WindowEnvironment environment = QuickClose(scratch);
  // working_folder holds the raw bytes; the run must create asteroid.cat in this very folder.
  environment.working_folder = folder;
  // FailingDownloader is never called here: CreateOnly skips the download.
  TMainForm form({}, FailingDownloader(), environment);
  QVERIFY(ShowAndWait(form));
  MessageRecorder messages;
  form.CreateOnly->setChecked(true);
  QSignalSpy ended(&form, &TMainForm::runEnded);
  form.ScaricaClick();
  QVERIFY(ended.wait(10000));
  // On failure the first box's text is printed; value(0) yields an empty entry when none was
  // shown.
  QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).request.text));
  QCOMPARE(form.statusLog(), kConversionLog);
  // 30 records × 138 bytes = 4140 bytes, written under the raw-byte path.
  QCOMPARE(std::filesystem::file_size(folder + "asteroid.cat"), std::uintmax_t{kFixtureLines * 138});
  // The label shows the folder after a fixed prefix; only the prefix is compared, since the name
  // is not text.
  QVERIFY(form.cartella->text().startsWith(QStringLiteral("Working folder: ")));
  QTRY_VERIFY(!form.isVisible());
}

QTEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
