// orbcat.exe: the window that keeps the planetarium's asteroid catalogue up to date, with
// Windows' own controls.
#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "desktop.h"
#include "download.h"
#include "instance_check.h"
#include "main_window.h"
#include "message_boxes.h"
#include "os_calls.h"
#include "run_error.h"
#include "settings.h"

namespace {

int RunMessageLoop(orbcat::win::TMainForm& form) {
  MSG message;
  BOOL got = FALSE;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    if (form.TranslateDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

// The platform's header declares the entry with its own parameter names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int show_command) {
  if (orbcat::win::RefuseSecondStart()) return 0;  // whichever button was pressed

  orbcat::Settings settings;
  try {
    settings = orbcat::LoadSettings(orbcat::ExecutableFolder());
  } catch (const orbcat::RunError& error) {  // a malformed orbcat.ini is said, never ignored
    orbcat::win::ShowBox(nullptr, orbcat::form::GeneralErrorBox(error.what()));
    return 1;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                     ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    orbcat::win::TMainForm MainForm(settings, orbcat::MakeDownloader(settings.Download()));
    MainForm.Create(instance, show_command);
    return RunMessageLoop(MainForm);
  } catch (const std::exception& error) {
    orbcat::win::ShowBox(nullptr, orbcat::form::GeneralErrorBox(error.what()));
    return 1;
  }
}
