/*
 * Decides at start whether this copy should give way to a running one. It builds a lock path per
 * user and desktop session, tries a QLockFile there without waiting, and checks whether a debugger
 * is attached. The caller constructs an InstanceGuard from InstanceLockPath() and passes its
 * otherCopyRunning() and DebuggerAttached() to ShouldRefuseStart. The guard must live as long as
 * the program, or the lock is released.
 */
#include "startup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "window_settings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orbcat::app {

bool ShouldRefuseStart(bool other_copy_running, bool debugger_attached) {
  return other_copy_running && !debugger_attached;
}

// Looks for the line that starts with "TracerPid:". Its value counts as a tracer only if, after
// leading blanks, it holds a character other than 0, blank, tab or CR. So "TracerPid:\t0" gives
// false and "TracerPid:\t1234" gives true; a missing line or an empty value also gives false.
bool StatusShowsTracer(std::string_view proc_status) {
  constexpr std::string_view kField = "TracerPid:";
  std::size_t line_start = 0;
  while (line_start < proc_status.size()) {
    std::size_t line_end = proc_status.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = proc_status.size();
    const std::string_view line = proc_status.substr(line_start, line_end - line_start);
    if (line.substr(0, kField.size()) == kField) {
      const std::string_view value = line.substr(kField.size());
      const std::size_t first_digit = value.find_first_not_of(" \t");
      return first_digit != std::string_view::npos && value.find_first_not_of("0 \t\r", first_digit) !=
                                                          std::string_view::npos;
    }
    // On the last line without LF, line_end equals size, so line_start passes size and the loop
    // ends.
    line_start = line_end + 1;
  }
  return false;
}

bool DebuggerAttached() {
#ifdef _WIN32
  return IsDebuggerPresent() != 0;
#else
  QFile status(QStringLiteral("/proc/self/status"));
  // An unreadable status file counts as no debugger, so the instance check stays in force.
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = status.readAll();
  return StatusShowsTracer(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
#endif
}

QString CurrentSessionKey() {
  QString session;
#ifdef _WIN32
  DWORD session_id = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &session_id)) session = QString::number(session_id);
#else
  for (const char* variable : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"}) {
    session = qEnvironmentVariable(variable);
    if (!session.isEmpty()) break;
  }
#endif
  if (session.isEmpty()) session = QStringLiteral("default");
  // Every character other than a letter, digit or '-' becomes '_'; DISPLAY ":0" gives "_0".
  for (QChar& character : session) {
    if (!character.isLetterOrNumber() && character != QLatin1Char('-')) character = QLatin1Char('_');
  }
  return session;
}

QString InstanceLockPath(const QString& runtime_folder, const QString& session_key) {
  return QDir(runtime_folder).filePath(QStringLiteral("orbcat-session-%1.lock").arg(session_key));
}

QString InstanceLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  QString session = CurrentSessionKey();
  if (folder.isEmpty()) {  // no per-user runtime folder: the shared temporary folder, named per user
    folder = QDir::tempPath();
    session = qEnvironmentVariable("USER", QStringLiteral("user")) + QLatin1Char('-') + session;
  }
  return InstanceLockPath(folder, session);
}

InstanceGuard::InstanceGuard(const QString& lock_path) : lock_(lock_path) {
  // A live copy's lock never goes stale with age, however long the copy runs: Qt would otherwise
  // take over a lock older than 30 s wherever the file system ignores the lock Qt also places.
  lock_.setStaleLockTime(0);
  // A timeout of 0 tries once without waiting. Only LockFailedError marks another copy, so other
  // lock errors let this copy start without holding the lock.
  held_ = lock_.tryLock(0);
  other_copy_running_ = !held_ && lock_.error() == QLockFile::LockFailedError;
}

orbcat::ui::MessageRequest AlreadyActiveMessage() { return orbcat::ui::RequestFor(orbcat::form::AlreadyActiveBox()); }

void ShowMainWindow(QWidget& window) {
  window.setWindowIconText(orbcat::ui::kApplicationTitle);
  window.show();
}

}  // namespace orbcat::app
