// orbcat: the window that keeps SkyMap Pro's asteroid catalogue up to date.
#include "Main.h"
#include "application.h"
#include "startup.h"

int main(int argc, char** argv) {
  orbcat::app::Application application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orbcat"));
  QCoreApplication::setApplicationVersion(QStringLiteral("3.5"));

  const orbcat::app::InstanceGuard guard(orbcat::app::InstanceLockPath());
  if (orbcat::app::ShouldRefuseStart(guard.otherCopyRunning(), orbcat::app::DebuggerAttached())) {
    orbcat::ui::ShowMessageBox(nullptr, orbcat::app::AlreadyActiveMessage());
    return 0;  // whichever button was pressed
  }

  QGuiApplication::setApplicationDisplayName(orbcat::ui::kApplicationTitle);
  TMainForm MainForm(orbcat::ui::WindowAddresses{}, orbcat::Downloader{});
  MainForm.show();
  return QApplication::exec();
}
