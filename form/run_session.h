// The run as a window drives it: the range check before anything is locked, the worker thread
// and its stop, progress that never floods the window, and the one decision of what the window
// does once a run has ended. The window gives a way to post a task to its own thread; every
// report reaches it there, in the order the run made it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "message_boxes.h"
#include "run.h"

namespace orbcat::form {

// Queues `task` to run on the window's thread. Called from the run's thread; it must not wait
// for the task.
using PostToUi = std::function<void(std::function<void()> task)>;

struct RunEnd {
  // A fault of the program that escaped the run (an exception) arrives as kFailed, its text as
  // the message, so that it is shown like any error.
  RunResult result;
  bool stop_requested = false;  // the window asked the run to stop: it was closed during the run
};

enum class AfterRunAction {
  kStayOpenShowError,    // show `box`; the window stays open for another run
  kShowMessageThenClose,  // show `box`, then close the window
  kPauseThenClose,        // leave "Finished" and the busy cursor for kClosePause, then close
  kCloseNow,              // the user closed the window during the run: close it without a word
};

struct AfterRun {
  AfterRunAction action = AfterRunAction::kCloseNow;
  BoxMessage box;  // for the two actions that show one
  friend bool operator==(const AfterRun&, const AfterRun&) = default;
};

inline constexpr std::chrono::milliseconds kClosePause{1000};

// What the window does once a run has ended.
AfterRun DecideAfterRun(const RunEnd& end);

class RunSession {
 public:
  // What the window shows; each is called on the window's thread.
  struct Reports {
    std::function<void()> clear_status_log;
    std::function<void(const std::string& line)> append_status_line;
    std::function<void(const RunProgress& progress)> show_progress;
    std::function<void(bool busy)> set_busy_cursor;
    std::function<void(const RunEnd& end)> ended;  // the session is idle again by then
  };

  struct Job {
    RunOptions options;
    RunPaths paths;
    SourceAddresses sources;
    Downloader download;  // empty: every download fails ("this build cannot download")
  };

  struct StartResult {
    bool started = false;            // the window locks its inputs until `ended`
    std::optional<BoxMessage> error;  // a range text that is not an integer, for the general error handler
  };

  RunSession(PostToUi post, Reports reports);
  ~RunSession();  // stops a run still working and waits for it; its reports are then dropped
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Checks the range first: a refused range starts nothing and changes nothing, an invalid one
  // gives the error to show. Otherwise the run starts on its own thread. Ignored while running.
  StartResult Start(Job job);

  // Asks the run to stop at its next check; it then ends with the old files kept.
  void RequestStop();

  [[nodiscard]] bool running() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orbcat::form
