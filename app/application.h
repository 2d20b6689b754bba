// The application object, with the general error handler: an error that escapes an event
// handler is shown in a message box (application title, error icon, OK) and the program keeps
// running. It also gives the program its icon, the asteroid, which every window shows.
#pragma once

#include <QApplication>
#include <QIcon>

namespace orbcat::app {

// The sizes in which the icon is drawn (app/icon/orbcat-N.png), so that no size is scaled.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The asteroid icon, from the program's resources.
QIcon ApplicationIcon();

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orbcat::app
