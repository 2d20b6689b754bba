// Start-up: the single-instance guard and the decision to refuse a second copy.
#pragma once

#include <string_view>

#include <QLockFile>
#include <QString>
#include <QWidget>

#include "messages.h"

namespace orbcat::app {

// A second copy gives way to a running one, except under a debugger, where the check never
// refuses (a developer may run a copy beside the installed one).
bool ShouldRefuseStart(bool other_copy_running, bool debugger_attached);

// Whether the text of /proc/<pid>/status names a tracing process (a "TracerPid:" other than 0).
bool StatusShowsTracer(std::string_view proc_status);

// Whether a debugger is attached to this process now.
bool DebuggerAttached();

// A name for the current desktop session, safe in a file name ("2", "wayland-0", "_0", ...).
QString CurrentSessionKey();

// The lock file that one copy holds per user and desktop session: in the user's runtime
// folder, named after the session.
QString InstanceLockPath(const QString& runtime_folder, const QString& session_key);
QString InstanceLockPath();

// Holds the lock for as long as it lives. A copy that crashed leaves a lock whose process is
// gone; Qt recognises it as stale and takes it over, so it never blocks later starts.
class InstanceGuard {
 public:
  explicit InstanceGuard(const QString& lock_path);
  [[nodiscard]] bool held() const { return held_; }
  // True only when another live process holds the lock; a lock that cannot be written at all
  // (no runtime folder) does not keep the program from starting.
  [[nodiscard]] bool otherCopyRunning() const { return other_copy_running_; }

 private:
  QLockFile lock_;
  bool held_ = false;
  bool other_copy_running_ = false;
};

// The box a refused start shows: no icon, OK and Cancel; either button ends the program.
orbcat::ui::MessageRequest AlreadyActiveMessage();

// Shows the main window under its design caption, exactly: no application display name is set,
// since Qt appends one to the caption of every window ("caption — name"). The application title
// ("ASTEROID.CAT ") becomes the window's icon name instead (what desktops that label minimised
// windows by it show), and stays the caption of the program's message boxes.
void ShowMainWindow(QWidget& window);

}  // namespace orbcat::app
