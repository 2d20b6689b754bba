#include "application.h"

#include <exception>

#include "messages.h"

namespace orbcat::app {

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    orbcat::ui::ShowGeneralError(activeWindow(), error);
  } catch (...) {
    orbcat::ui::ShowGeneralError(activeWindow(), "Unknown error");
  }
  return false;
}

}  // namespace orbcat::app
