// The button's whole run with the real downloader against the loopback test server: the
// status log, the catalogue, and a failed download leaving the old files as they were.
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "Main.h"
#include "download.h"
#include "download_test_support.h"
#include "window_test_support.h"

using orbcat::download_testing::HttpTestServer;
using orbcat::testing::MessageRecorder;
using orbcat::testing::QtTempFolder;

namespace {

// Points the mirror at the loopback server's host and port, so the default run's mirror fetch
// reaches the test server, and keeps the stall limit at 5 seconds, well inside the 30 seconds the
// tests wait for runEnded.
orbcat::Settings LoopbackSettings() {
  orbcat::Settings settings;
  settings.mirror_host = HttpTestServer::Get().HostAndPort();
  settings.stall_timeout_seconds = 5;
  return settings;
}

// A zero close pause lets the window hide as soon as the run ends, so the final QTRY_VERIFY does
// not sit out the pause TestEnvironment gives by default.
orbcat::ui::WindowEnvironment QuickClose(const QtTempFolder& folder) {
  orbcat::ui::WindowEnvironment environment = orbcat::testing::TestEnvironment(folder);
  environment.close_pause = std::chrono::milliseconds(0);
  return environment;
}

}  // namespace

class WindowDownloadTest : public QObject {
  Q_OBJECT

 private slots:
  // The window hides itself at the end of each run, and with quitting on the last window turned
  // off that does not end the test application. InitializeDownloads runs once here, before any
  // test builds a curl downloader.
  void initTestCase() {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    orbcat::InitializeDownloads();
  }
  void defaultRunFetchesTheMirrorsFirst9999AndCloses();
  void failedDownloadShowsTheAddressAndKeepsTheOldFiles();
};

void WindowDownloadTest::defaultRunFetchesTheMirrorsFirst9999AndCloses() {
  QtTempFolder folder;
  const orbcat::Settings settings = LoopbackSettings();
  TMainForm form(settings, orbcat::MakeCurlDownloader(settings.Download()), QuickClose(folder));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  MessageRecorder messages;
  QSignalSpy ended(&form, &TMainForm::runEnded);
  QTest::mouseClick(form.Scarica, Qt::LeftButton);
  QVERIFY(ended.wait(30000));
  QCOMPARE(form.statusLog(), (QStringList{"Connecting FTP site", "Downloading astorb.dat", "Downloading completed",
                                          "Converting astorb.dat", "astorb.dat converted", "Finished"}));
  QVERIFY(messages.shown.isEmpty());
  QCOMPARE(folder.read(QStringLiteral("astorb.dat")).toStdString(), HttpTestServer::Get().First9999Text());
  // At 138 bytes a record, 9999 records make 9999 × 138 = 1379862 bytes.
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")).size(), 1379862);
  // Only the two final files remain: nothing temporary is left beside them.
  QCOMPARE(folder.entries(), (QStringList{"asteroid.cat", "astorb.dat"}));
  QTRY_VERIFY(!form.isVisible());
}

void WindowDownloadTest::failedDownloadShowsTheAddressAndKeepsTheOldFiles() {
  QtTempFolder folder;
  folder.write(QStringLiteral("astorb.dat"), "old astorb\n");
  folder.write(QStringLiteral("asteroid.cat"), "old catalogue\r\n");
  orbcat::Settings settings = LoopbackSettings();
  settings.publisher_url = HttpTestServer::Get().Url("/status/404");
  TMainForm form(settings, orbcat::MakeCurlDownloader(settings.Download()), QuickClose(folder));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Item 0 makes the run fetch publisher_url, which the loopback server answers with 404.
  form.FTP_Group->setItemIndex(0);
  MessageRecorder messages;
  QSignalSpy ended(&form, &TMainForm::runEnded);
  QTest::mouseClick(form.Scarica, Qt::LeftButton);
  QVERIFY(ended.wait(30000));
  QCOMPARE(messages.shown.size(), 1);
  // The box names the address that failed, with the HTTP status on a second line.
  QCOMPARE(messages.shown[0].request.text,
           QString::fromStdString("Error downloading file ASTORB.DAT " + settings.publisher_url + "\nHTTP 404"));
  QCOMPARE(messages.shown[0].request.caption, QStringLiteral("ASTEROID.CAT "));
  QCOMPARE(messages.shown[0].request.icon, QMessageBox::NoIcon);
  // The log stops at the failed step: no completion, conversion or Finished line.
  QCOMPARE(form.statusLog(), (QStringList{"Connecting FTP site", "Downloading astorb.dat"}));
  QCOMPARE(folder.read(QStringLiteral("astorb.dat")), QByteArray("old astorb\n"));
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")), QByteArray("old catalogue\r\n"));
  QCOMPARE(folder.entries(), (QStringList{"asteroid.cat", "astorb.dat"}));
  QTRY_VERIFY(!form.isVisible());
  // The busy cursor is removed on the failure path too.
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(WindowDownloadTest)
#include "window_download_test.moc"
