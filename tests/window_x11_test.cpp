// The window as the desktop sees it, on a real X server: the caption and icon name a window
// manager reads from the window's properties, the caption of a message box, and a middle click
// (which pastes the X selection) into a range edit. The test starts its own Xvfb and runs Qt's
// xcb platform on it; where no Xvfb can be started, it skips and says why.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "Main.h"
#include "application.h"
#include "child_process.h"
#include "messages.h"
#include "startup.h"

namespace {

// An Xvfb server of this process, on the first free display number, ended with the test. Xvfb
// writes the number it picked and a line feed to its standard output once it takes connections;
// it ends without one when it cannot start (or is not installed).
class XvfbServer {
 public:
  XvfbServer() : process_("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}) {
    const std::string number = process_.WaitForFirstLine(kGiveUpAfter);
    if (!number.empty()) {
      display_ = ":" + number;
    } else {
      failure_ = "Xvfb could not be started (scripts/setup-deps installs it)";
    }
  }
  ~XvfbServer() {
    process_.Signal(SIGTERM);
    process_.Wait();
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  [[nodiscard]] bool running() const { return !display_.empty(); }
  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  static constexpr std::chrono::seconds kGiveUpAfter{60};  // a guard against a hung server, not a speed limit

  orbcat::testing::ChildProcess process_;
  std::string display_;
  std::string failure_;
};

XvfbServer* server = nullptr;

// Reads a property of a window through a connection of its own, as a window manager does.
QByteArray WindowProperty(WId window, const char* name) {
  xcb_connection_t* connection = xcb_connect(server->display().c_str(), nullptr);
  QByteArray value;
  if (xcb_connection_has_error(connection) == 0) {
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
      const auto cookie = xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), atom->atom,
                                           XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
        std::free(reply);
      }
    }
    std::free(atom);
  }
  xcb_disconnect(connection);
  return value;
}

}  // namespace

class WindowX11Test : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void windowManagerShowsTheDesignCaption();
  void messageBoxesHaveTheApplicationTitleAsCaption();
  void middleClickPastesNothingIntoARangeEdit_data();
  void middleClickPastesNothingIntoARangeEdit();
};

void WindowX11Test::init() {
  if (!server->running()) QSKIP(server->failure().c_str());
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

// Started as the program starts it, the window's caption is the design caption, to the byte; the
// application title names its icon.
void WindowX11Test::windowManagerShowsTheDesignCaption() {
  TMainForm form({}, {});
  orbcat::app::ShowMainWindow(form);
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QByteArray caption("Ver. 3.5  -  06/30/2022");
  QCOMPARE(WindowProperty(form.winId(), "_NET_WM_NAME"), caption);
  const QByteArray legacy_caption = WindowProperty(form.winId(), "WM_NAME");
  if (!legacy_caption.isEmpty()) QCOMPARE(legacy_caption, caption);
  QCOMPARE(WindowProperty(form.winId(), "_NET_WM_ICON_NAME"), QByteArray("ASTEROID.CAT "));
}

// A real message box (not the test's recorder), read while it is open, then closed.
void WindowX11Test::messageBoxesHaveTheApplicationTitleAsCaption() {
  TMainForm form({}, {});
  orbcat::app::ShowMainWindow(form);
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QByteArray box_caption;
  bool box_seen = false;
  QTimer::singleShot(0, &form, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    box_seen = true;
    if (QTest::qWaitForWindowExposed(box)) box_caption = WindowProperty(box->winId(), "_NET_WM_NAME");
    box->close();
  });
  orbcat::ui::ShowGeneralError(&form, "Disk full");
  QVERIFY(box_seen);
  QCOMPARE(box_caption, QByteArray("ASTEROID.CAT "));
}

void WindowX11Test::middleClickPastesNothingIntoARangeEdit_data() {
  QTest::addColumn<QString>("selection");
  QTest::newRow("letters") << "x1";
  QTest::newRow("digits") << "12";
}

void WindowX11Test::middleClickPastesNothingIntoARangeEdit() {
  QFETCH(QString, selection);
  QVERIFY(QGuiApplication::clipboard()->supportsSelection());
  TMainForm form({}, {});
  orbcat::app::ShowMainWindow(form);
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QGuiApplication::clipboard()->setText(selection, QClipboard::Selection);
  QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), selection);
  for (QLineEdit* edit : {static_cast<QLineEdit*>(form.NumeroRigheDa), static_cast<QLineEdit*>(form.NumeroRigheA)}) {
    const QString before = edit->text();
    QTest::mouseClick(edit, Qt::MiddleButton);
    QCOMPARE(edit->text(), before);
  }
  QTest::mouseClick(form.NumeroRigheA, Qt::LeftButton);
  QTest::keyClick(form.NumeroRigheA, Qt::Key_3);  // typing still works
  QCOMPARE(form.NumeroRigheA->text(), QStringLiteral("5003"));
}

// Starts Xvfb before the application object chooses its platform: xcb on that server, or the
// offscreen platform (and every test skipped) when there is none.
int main(int argc, char** argv) {
  XvfbServer xvfb;
  server = &xvfb;
  if (xvfb.running()) {
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  orbcat::app::Application application(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  WindowX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_x11_test.moc"
