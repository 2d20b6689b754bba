#include "run_session.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace orbcat::form {

// Shared by the session and the tasks it posts: a task finds it gone once the session has been
// destroyed, and then does nothing.
struct RunSession::State {
  PostToUi post;
  Reports reports;
  std::jthread worker;               // touched on the window's thread only
  bool running = false;              // window's thread only
  bool stop_requested = false;       // window's thread only
  std::mutex progress_mutex;
  RunProgress latest_progress;       // guarded by progress_mutex
  bool progress_posted = false;      // guarded by progress_mutex: an update waits in the queue

  // Posts `report` to run on the window's thread while the session still exists.
  template <typename Report>
  void PostReport(const std::weak_ptr<State>& self, Report report) {
    post([self, report = std::move(report)] {
      if (const std::shared_ptr<State> state = self.lock()) report(*state);
    });
  }

  void OnEnded(RunEnd end) {
    worker.join();  // its last act was to post this task
    running = false;
    end.stop_requested = stop_requested;
    reports.ended(end);  // may destroy the session: nothing may follow
  }
};

namespace {

using State = RunSession::State;

// The run's view of the window, living on the run's thread for one run.
class SessionFrontEnd final : public RunFrontEnd {
 public:
  SessionFrontEnd(State& state, std::weak_ptr<State> self, std::stop_token stop)
      : state_(state), self_(std::move(self)), stop_(std::move(stop)) {}

  void ClearStatusLog() override {
    state_.PostReport(self_, [](State& state) { state.reports.clear_status_log(); });
  }
  void AppendStatusLine(const std::string& line) override {
    state_.PostReport(self_, [line](State& state) { state.reports.append_status_line(line); });
  }
  void SetBusyCursor(bool busy) override {
    state_.PostReport(self_, [busy](State& state) { state.reports.set_busy_cursor(busy); });
  }
  bool StopRequested() override { return stop_.stop_requested(); }

  // The run may report far more often than the window can repaint: at most one update waits in
  // the window's queue, and it shows the latest figures when it runs.
  void ReportProgress(const RunProgress& progress) override {
    {
      std::lock_guard lock(state_.progress_mutex);
      state_.latest_progress = progress;
      if (state_.progress_posted) return;
      state_.progress_posted = true;
    }
    state_.PostReport(self_, [](State& state) {
      RunProgress latest;
      {
        std::lock_guard lock(state.progress_mutex);
        latest = state.latest_progress;
        state.progress_posted = false;
      }
      state.reports.show_progress(latest);
    });
  }

 private:
  State& state_;
  std::weak_ptr<State> self_;
  std::stop_token stop_;
};

Downloader UsableDownloader(Downloader download) {
  if (download) return download;
  return [](const std::string&, const std::string&, RunFrontEnd&) {
    return DownloadResult::Failed(DownloadCause::kOther, "this build cannot download");
  };
}

// A fault of the program left the run before it restored the normal cursor: restore it here.
RunResult FaultResult(RunFrontEnd& front_end, std::string text) {
  front_end.SetBusyCursor(false);
  RunResult result;
  result.outcome = RunOutcome::kFailed;
  result.message = std::move(text);
  return result;
}

// The run's thread: the whole run, then its end posted to the window.
void Work(State& state, const std::weak_ptr<State>& self, const std::stop_token& stop, const RunSession::Job& job,
          const LineRange& range) {
  SessionFrontEnd front_end(state, self, stop);
  RunEnd end;
  try {
    end.result = ExecuteRun(job.options, range, job.paths, job.sources, job.download, front_end);
  } catch (const std::exception& fault) {
    end.result = FaultResult(front_end, fault.what());
  } catch (...) {
    end.result = FaultResult(front_end, "Unknown error");
  }
  state.PostReport(self, [end](State& ended) { ended.OnEnded(end); });
}

}  // namespace

AfterRun DecideAfterRun(const RunEnd& end) {
  if (end.stop_requested) return {AfterRunAction::kCloseNow, {}};
  switch (end.result.outcome) {
    case RunOutcome::kFinished:
      return {AfterRunAction::kPauseThenClose, {}};
    case RunOutcome::kDownloadFailed:
      return {AfterRunAction::kShowMessageThenClose, DownloadFailedBox(end.result.message)};
    case RunOutcome::kFailed:
    case RunOutcome::kInterrupted:
      break;
  }
  return {AfterRunAction::kStayOpenShowError, GeneralErrorBox(end.result.message)};
}

RunSession::RunSession(PostToUi post, Reports reports) : state_(std::make_shared<State>()) {
  state_->post = std::move(post);
  state_->reports = std::move(reports);
}

RunSession::~RunSession() {
  if (state_->worker.joinable()) {
    state_->worker.request_stop();
    state_->worker.join();
  }
}

RunSession::StartResult RunSession::Start(Job job) {
  if (state_->running) return {};
  RangeCheck range;
  try {
    range = CheckRange(job.options);
  } catch (const RunError& invalid) {
    return {false, GeneralErrorBox(invalid.what())};
  }
  if (!range) return {};
  job.download = UsableDownloader(std::move(job.download));
  state_->stop_requested = false;
  state_->worker = std::jthread(
      [state = state_.get(), self = std::weak_ptr<State>(state_), job = std::move(job),
       lines = *range](const std::stop_token& stop) { Work(*state, self, stop, job, lines); });
  state_->running = true;  // its end is posted to this thread, so it cannot arrive before this
  return {true, std::nullopt};
}

void RunSession::RequestStop() {
  if (!state_->running) return;
  state_->stop_requested = true;
  state_->worker.request_stop();
}

bool RunSession::running() const { return state_->running; }

}  // namespace orbcat::form
