// The application object, with the general error handler: an error that escapes an event
// handler is shown in a message box (application title, error icon, OK) and the program keeps
// running.
#pragma once

#include <QApplication>

namespace orbcat::app {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orbcat::app
