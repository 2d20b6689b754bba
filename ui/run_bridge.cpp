#include "run_bridge.h"

#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

namespace orbcat::ui {

WindowFrontEnd::WindowFrontEnd(QObject* window, Hooks hooks) : window_(window), hooks_(std::move(hooks)) {}

void WindowFrontEnd::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(window_, std::move(task), Qt::QueuedConnection);
}

void WindowFrontEnd::ClearStatusLog() {
  Post([this] { hooks_.clear_status_log(); });
}

void WindowFrontEnd::AppendStatusLine(const std::string& line) {
  Post([this, text = QString::fromStdString(line)] { hooks_.append_status_line(text); });
}

// The run may report far more often than the window can repaint: at most one update waits in
// the window's queue at a time, and it shows the latest figures when it runs.
void WindowFrontEnd::ReportProgress(const RunProgress& progress) {
  {
    std::lock_guard lock(mutex_);
    latest_progress_ = progress;
    if (progress_posted_) return;
    progress_posted_ = true;
  }
  Post([this] {
    RunProgress latest;
    {
      std::lock_guard lock(mutex_);
      latest = latest_progress_;
      progress_posted_ = false;
    }
    hooks_.show_progress(latest);
  });
}

void WindowFrontEnd::SetBusyCursor(bool busy) {
  Post([this, busy] { hooks_.set_busy_cursor(busy); });
}

bool WindowFrontEnd::StopRequested() { return stop_requested_.load(); }

}  // namespace orbcat::ui
