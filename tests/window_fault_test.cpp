// The window under the fault users cause most: closing it in the middle of a run. The window
// runs the way the program runs it (shown, then the application's event loop until the last
// window closes), with the real libcurl downloader against the loopback test server for a
// download. The run must stop, leave the old astorb.dat and asteroid.cat byte for byte as they
// were and no temporary file behind, and the program must end.
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "Main.h"
#include "download.h"
#include "download_test_support.h"
#include "test_support.h"
#include "window_test_support.h"

using orbcat::testing::MessageRecorder;
using orbcat::testing::QtTempFolder;

namespace {

const QByteArray kOldCatalogue = "      1) the old asteroid.cat\r\n";
constexpr int kLargeFileLines = 1500000;  // about the size of the full published file
constexpr qint64 kGrownEnough = qint64{1} << 19;  // the run has written its first buffer

QByteArray Sha256Of(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
  return hash.result();
}

// Closes the window once `temporary_file` has grown while the run is still working.
class CloserMidRun : public QObject {
 public:
  CloserMidRun(TMainForm& form, std::string folder, std::string final_name)
      : form_(form), folder_(std::move(folder)), final_name_(std::move(final_name)) {
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(1);
  }
  [[nodiscard]] bool closedMidRun() const { return closed_mid_run_; }

 private:
  void Poll() {
    if (!form_.isRunning()) {
      if (started_) poll_.stop();  // the run ended before the file grew: the moment was missed
      return;
    }
    started_ = true;
    const std::string temporary_file = orbcat::testing::TemporaryFileIn(folder_, final_name_);
    if (temporary_file.empty() || QFileInfo(QString::fromStdString(temporary_file)).size() < kGrownEnough) return;
    poll_.stop();
    closed_mid_run_ = true;
    form_.close();  // what the window's close button does
  }

  TMainForm& form_;
  std::string folder_;
  std::string final_name_;
  QTimer poll_;
  bool started_ = false;
  bool closed_mid_run_ = false;
};

}  // namespace

class WindowFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { orbcat::InitializeDownloads(); }
  void closingMidRunStopsItAndEndsTheProgram_data();
  void closingMidRunStopsItAndEndsTheProgram();
};

void WindowFaultTest::closingMidRunStopsItAndEndsTheProgram_data() {
  QTest::addColumn<bool>("conversionOnly");
  QTest::addColumn<int>("oldAstorbLines");
  QTest::addColumn<QString>("temporaryFile");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("converting a large astorb.dat")
      << true << kLargeFileLines << "asteroid.cat" << QStringList{"Converting astorb.dat"};
  QTest::newRow("downloading from a throttled server")
      << false << 20 << "astorb.dat" << QStringList{"Connecting FTP site", "Downloading astorb.dat"};
}

void WindowFaultTest::closingMidRunStopsItAndEndsTheProgram() {
  QFETCH(bool, conversionOnly);
  QFETCH(int, oldAstorbLines);
  QFETCH(QString, temporaryFile);
  QFETCH(QStringList, log);
  const QtTempFolder folder;
  orbcat::testing::WriteNumberedRecords(folder.file("astorb.dat"), oldAstorbLines, "\r\n");
  folder.write(QStringLiteral("asteroid.cat"), kOldCatalogue);
  const QByteArray old_astorb = Sha256Of(folder.path(QStringLiteral("astorb.dat")));
  QVERIFY(!old_astorb.isEmpty());

  orbcat::Settings settings;
  settings.publisher_url = orbcat::download_testing::HttpTestServer::Get().Url("/throttled");
  orbcat::ui::WindowEnvironment environment = orbcat::testing::TestEnvironment(folder);
  environment.close_pause = std::chrono::milliseconds(0);
  TMainForm form(settings, orbcat::MakeCurlDownloader(settings.Download()), environment);
  MessageRecorder messages;
  form.Tutti->setChecked(true);
  form.FTP_Group->setItemIndex(0);  // the publisher's address: the throttled path
  form.CreateOnly->setChecked(conversionOnly);
  QSignalSpy ended(&form, &TMainForm::runEnded);
  CloserMidRun closer(form, folder.folder(), temporaryFile.toStdString());

  // As the program does: show the window, run the event loop until its last window closes.
  QGuiApplication::setQuitOnLastWindowClosed(true);
  form.show();
  QTimer::singleShot(0, &form, [&form] { form.ScaricaClick(); });
  bool gave_up = false;
  QTimer guard;  // against a hang, not a speed limit
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, qApp, [&gave_up] {
    gave_up = true;
    QCoreApplication::quit();
  });
  guard.start(std::chrono::minutes(5));
  const int exit_code = QApplication::exec();

  QVERIFY2(!gave_up, "the program did not end");
  QVERIFY2(closer.closedMidRun(), "the run ended before its temporary file grew");
  QCOMPARE(exit_code, 0);
  QVERIFY(!form.isVisible());
  QVERIFY(!form.isRunning());
  QCOMPARE(ended.size(), 1);
  QCOMPARE(form.statusLog(), log);
  QVERIFY(messages.shown.isEmpty());  // the stop was asked for: no error box
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  QCOMPARE(folder.entries(), (QStringList{"asteroid.cat", "astorb.dat"}));
  QCOMPARE(folder.read(QStringLiteral("asteroid.cat")), kOldCatalogue);
  QCOMPARE(Sha256Of(folder.path(QStringLiteral("astorb.dat"))), old_astorb);
}

QTEST_MAIN(WindowFaultTest)
#include "window_fault_test.moc"
