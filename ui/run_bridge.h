// The run's view of the window while the run works on its own thread. Every change to the window
// is posted to the window's thread in the order the run made it; the stop request is the one
// piece of shared state.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <QString>

#include "run.h"

class QObject;

namespace orbcat::ui {

class WindowFrontEnd final : public RunFrontEnd {
 public:
  // Called on the window's thread.
  struct Hooks {
    std::function<void()> clear_status_log;
    std::function<void(const QString&)> append_status_line;
    std::function<void(const RunProgress&)> show_progress;
    std::function<void(bool busy)> set_busy_cursor;
  };

  // `window` must outlive the run and every task posted to it.
  WindowFrontEnd(QObject* window, Hooks hooks);

  // Called by the run, on its thread.
  void ClearStatusLog() override;
  void AppendStatusLine(const std::string& line) override;
  void ReportProgress(const RunProgress& progress) override;
  void SetBusyCursor(bool busy) override;
  bool StopRequested() override;

  // Called by the window.
  void RequestStop() { stop_requested_.store(true); }

 private:
  void Post(std::function<void()> task);

  QObject* window_;
  Hooks hooks_;
  std::atomic<bool> stop_requested_{false};
  std::mutex mutex_;
  RunProgress latest_progress_;
  bool progress_posted_ = false;  // a progress update is on its way; later ones only refresh it
};

}  // namespace orbcat::ui
