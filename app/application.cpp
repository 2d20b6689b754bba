#include "application.h"

#include <exception>

#include "messages.h"

// The icon's resources live in the static library orbcat_startup; naming their initialiser here
// keeps the linker from dropping them, once. Q_INIT_RESOURCE must stand outside any namespace.
static void InitIconResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(orbcat);
    return true;
  }();
  (void)registered;
}

namespace orbcat::app {

QIcon ApplicationIcon() {
  InitIconResources();
  QIcon icon;
  for (const int size : kIconSizes) {
    icon.addFile(QStringLiteral(":/orbcat/orbcat-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { setWindowIcon(ApplicationIcon()); }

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
