// orbcat: the window that keeps the planetarium's asteroid catalogue up to date.
#include "Main.h"
#include "application.h"
#include "download.h"
#include "messages.h"
#include "orbcat_version.h"
#include "os_calls.h"
#include "run_error.h"
#include "settings.h"
#include "startup.h"

int main(int argc, char** argv) {
  orbcat::app::Application application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orbcat"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ORBCAT_VERSION_TEXT));

  const orbcat::app::InstanceGuard guard(orbcat::app::InstanceLockPath());
  if (orbcat::app::ShouldRefuseStart(guard.otherCopyRunning(), orbcat::app::DebuggerAttached())) {
    orbcat::ui::ShowMessageBox(nullptr, orbcat::app::AlreadyActiveMessage());
    return 0;  // whichever button was pressed
  }

  orbcat::Settings settings;
  try {
    settings = orbcat::LoadSettings(orbcat::ExecutableFolder());
  } catch (const orbcat::RunError& error) {  // a malformed orbcat.ini is said, never ignored
    orbcat::ui::ShowGeneralError(nullptr, error);
    return 1;
  }
  orbcat::InitializeDownloads();  // on the main thread, before a run starts its worker
  TMainForm MainForm(settings, orbcat::MakeCurlDownloader(settings.Download()));
  orbcat::app::ShowMainWindow(MainForm);
  return QApplication::exec();
}
