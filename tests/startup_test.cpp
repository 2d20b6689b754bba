// Start-up: the decision to refuse a second copy, the debugger check, the lock that recognises
// a running copy per user and desktop session, the refusal's message box, and the general
// error handler of the application object, and the icon it gives every window.
#include <QtTest>

#include "application.h"
#include "messages.h"
#include "startup.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using orbcat::app::InstanceGuard;

namespace {

// An object whose event handler fails the way a handler's file operation would.
class FailingReceiver : public QObject {
 public:
  // Throws on QEvent::User and passes every other event to QObject, so the exception leaves
  // through QCoreApplication::sendEvent and only the application object's event dispatch can catch
  // it.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Disk full");
    return QObject::event(event);
  }
};

// The lock file of desktop session `session_key`, with a scratch folder as the runtime folder.
QString LockPathIn(const orbcat::testing::TempFolder& runtime, const char* session_key) {
  // The scratch folder comes in the native 8-bit encoding with its trailing separator, so
  // QFile::decodeName turns it into a QString. InstanceLockPath then joins it with the session
  // key.
  return orbcat::app::InstanceLockPath(QFile::decodeName(runtime.folder().c_str()), QString::fromLatin1(session_key));
}

}  // namespace

// QtTest runs the private slots in the order they are declared, and each `_data` slot fills the
// table for the slot of the same name without the suffix.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void refusal_data();
  void refusal();
  void tracer_data();
  void tracer();
  void lockPathIsPerSession();
  void secondGuardSeesTheRunningCopy();
  void lockIsFreeAgainWhenTheCopyEnds();
  void longRunningCopyKeepsItsLock();
  void crashedCopyDoesNotBlockLaterStarts();
  void unwritableLockFolderDoesNotBlockTheStart();
  void alreadyActiveMessage();
  void errorsEscapingAnEventHandlerReachTheGeneralErrorHandler();
  void applicationIconHasEveryDrawnSize();
  void windowsShowTheApplicationIcon();
};

// Refusal happens only when another copy is running and no debugger is attached. A debugger always
// lets the start go on, so a second copy can be debugged beside a running one.
void StartupTest::refusal_data() {
  QTest::addColumn<bool>("otherCopyRunning");
  QTest::addColumn<bool>("debuggerAttached");
  QTest::addColumn<bool>("refuse");
  QTest::newRow("alone") << false << false << false;
  QTest::newRow("beside a running copy") << true << false << true;
  QTest::newRow("beside a running copy, under a debugger") << true << true << false;
  QTest::newRow("alone, under a debugger") << false << true << false;
}

void StartupTest::refusal() {
  QFETCH(bool, otherCopyRunning);
  QFETCH(bool, debuggerAttached);
  QFETCH(bool, refuse);
  QCOMPARE(orbcat::app::ShouldRefuseStart(otherCopyRunning, debuggerAttached), refuse);
}

// Inputs in the layout of a Linux process status file. Any TracerPid other than 0 means traced,
// and "10" checks that a zero digit inside the number is not read as zero. A last line without a
// line end must still be read. "XTracerPid" must not match, so the field has to start a line.
// Empty text means not traced.
void StartupTest::tracer_data() {
  QTest::addColumn<QByteArray>("status");
  QTest::addColumn<bool>("traced");
  QTest::newRow("not traced") << QByteArray("Name:\torbcat\nState:\tS\nTracerPid:\t0\nUid:\t0\n") << false;
  QTest::newRow("traced by gdb") << QByteArray("Name:\torbcat\nTracerPid:\t4711\nUid:\t0\n") << true;
  QTest::newRow("pid with a zero in it") << QByteArray("TracerPid:\t10\n") << true;
  QTest::newRow("last line without line end") << QByteArray("Name:\torbcat\nTracerPid:\t321") << true;
  QTest::newRow("no such field") << QByteArray("Name:\torbcat\nPPid:\t1\n") << false;
  QTest::newRow("similar field name") << QByteArray("XTracerPid:\t55\nTracerPid:\t0\n") << false;
  QTest::newRow("empty") << QByteArray() << false;
}

void StartupTest::tracer() {
  QFETCH(QByteArray, status);
  QFETCH(bool, traced);
  QCOMPARE(orbcat::app::StatusShowsTracer(std::string_view(status.constData(), std::size_t(status.size()))), traced);
}

// The lock path is the runtime folder, then "orbcat-session-", the key and ".lock", so keys "3"
// and "4" give different files. The current key may hold only letters, digits, '-' and '_', so it
// is always usable inside a file name.
void StartupTest::lockPathIsPerSession() {
  QCOMPARE(orbcat::app::InstanceLockPath(QStringLiteral("/run/user/1000"), QStringLiteral("3")),
           QStringLiteral("/run/user/1000/orbcat-session-3.lock"));
  QVERIFY(orbcat::app::InstanceLockPath(QStringLiteral("/run/user/1000"), QStringLiteral("3")) !=
          orbcat::app::InstanceLockPath(QStringLiteral("/run/user/1000"), QStringLiteral("4")));
  const QString key = orbcat::app::CurrentSessionKey();
  QVERIFY(!key.isEmpty());
  for (const QChar character : key) QVERIFY(character.isLetterOrNumber() || character == QLatin1Char('-') ||
                                            character == QLatin1Char('_'));
}

// Both guards live in one process, so the lock must also be seen as taken from within its own
// process. A different session key gets a lock of its own, and that lock is held.
void StartupTest::secondGuardSeesTheRunningCopy() {
  const orbcat::testing::TempFolder runtime;
  const QString path = LockPathIn(runtime, "7");
  const InstanceGuard first(path);
  QVERIFY(first.held());
  QVERIFY(!first.otherCopyRunning());
  const InstanceGuard second(path);
  QVERIFY(!second.held());
  QVERIFY(second.otherCopyRunning());
  QVERIFY(orbcat::app::ShouldRefuseStart(second.otherCopyRunning(), false));
  const InstanceGuard other_session(LockPathIn(runtime, "8"));
  QVERIFY(other_session.held());
}

// Destroying the first guard at the end of the block releases the lock, so the next guard on the
// same path takes it and reports no other copy.
void StartupTest::lockIsFreeAgainWhenTheCopyEnds() {
  const orbcat::testing::TempFolder runtime;
  const QString path = LockPathIn(runtime, "7");
  { const InstanceGuard first(path); QVERIFY(first.held()); }
  const InstanceGuard later(path);
  QVERIFY(later.held());
  QVERIFY(!later.otherCopyRunning());
}

// The lock file is backdated by an hour. The second guard must still see the first copy, so a lock
// is not treated as stale merely because its file is old.
void StartupTest::longRunningCopyKeepsItsLock() {
  const orbcat::testing::TempFolder runtime;
  const QString path = LockPathIn(runtime, "7");
  const InstanceGuard first(path);
  QVERIFY(first.held());
  QFile lock_file(path);
  QVERIFY(lock_file.open(QIODevice::ReadWrite));  // as if the copy had started an hour ago
  QVERIFY(lock_file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  lock_file.close();
  const InstanceGuard second(path);
  QVERIFY(second.otherCopyRunning());
}

// The forked child takes a QLockFile and leaves through _exit, which runs no destructors. The lock
// file stays behind naming a process that no longer exists, and the later guard must take it over.
void StartupTest::crashedCopyDoesNotBlockLaterStarts() {
#ifdef _WIN32
  QSKIP("uses fork");
#else
  const orbcat::testing::TempFolder runtime;
  const QString path = LockPathIn(runtime, "7");
  const pid_t child = fork();
  QVERIFY(child >= 0);
  if (child == 0) {  // a copy that takes the lock and dies without releasing it
    QLockFile lock(path);
    _exit(lock.tryLock(0) ? 0 : 1);
  }
  int status = 0;
  QCOMPARE(waitpid(child, &status, 0), child);
  QCOMPARE(WEXITSTATUS(status), 0);
  QVERIFY(QFile::exists(path));  // the dead copy's lock is still there
  const InstanceGuard later(path);
  QVERIFY(later.held());
  QVERIFY(!later.otherCopyRunning());
#endif
}

// A lock in a missing folder can be neither taken nor found taken. The guard then reports no other
// copy, so ShouldRefuseStart returns false and the program starts.
void StartupTest::unwritableLockFolderDoesNotBlockTheStart() {
  const InstanceGuard guard(QStringLiteral("/nonexistent-folder-for-orbcat/orbcat-session-1.lock"));
  QVERIFY(!guard.held());
  QVERIFY(!guard.otherCopyRunning());
}

// The refusal box must match these exact texts, no icon, and Ok plus Cancel buttons.
void StartupTest::alreadyActiveMessage() {
  const orbcat::ui::MessageRequest request = orbcat::app::AlreadyActiveMessage();
  QCOMPARE(request.text, QStringLiteral("Application Already Active"));
  QCOMPARE(request.caption, QStringLiteral("Shuting down, program already active"));
  QCOMPARE(request.icon, QMessageBox::NoIcon);
  QCOMPARE(request.buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

// The recording presenter keeps the error box from opening modally. The previous presenter is put
// back before any QCOMPARE, because a failing QCOMPARE returns from the slot at once. The handler
// shows the exception text with a full stop added, a fixed caption, a critical icon and only Ok,
// and sendEvent yields false.
void StartupTest::errorsEscapingAnEventHandlerReachTheGeneralErrorHandler() {
  QList<orbcat::ui::MessageRequest> shown;
  const orbcat::ui::MessagePresenter previous =
      orbcat::ui::SetMessagePresenter([&shown](QWidget*, const orbcat::ui::MessageRequest& request) {
        shown << request;
        return QMessageBox::Ok;
      });
  FailingReceiver receiver;
  QEvent event(QEvent::User);
  QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
  orbcat::ui::SetMessagePresenter(previous);
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].text, QStringLiteral("Disk full."));
  QCOMPARE(shown[0].caption, QStringLiteral("ASTEROID.CAT "));
  QCOMPARE(shown[0].icon, QMessageBox::Critical);
  QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The icon must offer exactly the sizes in kIconSizes, in that order. Each size is checked for an
// opaque centre and a transparent corner pixel, so no entry can be a blank picture.
void StartupTest::applicationIconHasEveryDrawnSize() {
  const QIcon icon = QApplication::windowIcon();
  QVERIFY(!icon.isNull());
  QList<QSize> expected;
  for (const int size : orbcat::app::kIconSizes) expected << QSize(size, size);
  QCOMPARE(icon.availableSizes(), expected);
  for (const QSize& size : expected) {  // each size is a real picture, not an empty entry
    const QImage picture = icon.pixmap(size).toImage();
    QCOMPARE(picture.size(), size);
    const QPoint centre(size.width() / 2, size.height() / 2);
    QCOMPARE(qAlpha(picture.pixel(centre)), 255);  // the rock fills the middle
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);       // the corners are transparent
  }
}

// An equal cacheKey means the window holds the application's own icon rather than a separately
// built one.
void StartupTest::windowsShowTheApplicationIcon() {
  QWidget window;
  orbcat::app::ShowMainWindow(window);
  QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
  QVERIFY(!window.windowIcon().pixmap(16, 16).isNull());
}

// The test runs inside the program's own application object, with its general error handler.
int main(int argc, char** argv) {
  // The application object is built before the tests, so its window icon and its general error
  // handler are in place when the slots run.
  orbcat::app::Application application(argc, argv);
  StartupTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
