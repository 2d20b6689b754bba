// The run session without a window: a queue stands for the window's thread. The range check
// before anything starts, the reports in order, progress that never floods the queue, the stop,
// a fault of the program, and the one decision of what the window does after a run.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_session.h"
#include "test_support.h"

namespace orbcat::form {
namespace {

using testing::NumberedRecords;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The window's thread as a queue that the test drains on its own thread.
class UiQueue {
 public:
  // The poster only queues the task under the lock and wakes RunOne; it captures this, so the
  // queue must outlive whatever holds the poster.
  PostToUi Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      posted_.notify_all();
    };
  }
  // Runs the tasks as they arrive until `done` holds after one of them.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) RunOne();
  }
  // Blocks until a task is queued, then runs it.
  void RunOne() {
    // The task runs after the lock is released, because a task that posts again would otherwise
    // block on the non-recursive mutex.
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  // Each call takes the lock, so the count is exact only when no other thread is posting.
  std::size_t Size() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  // Runs just the tasks queued at the start; anything posted while they run stays queued.
  void RunQueued() {
    for (std::size_t count = Size(); count > 0; --count) RunOne();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// A downloader that reports progress and waits until the test lets it go or the run is stopped.
struct HeldDownload {
  std::mutex mutex;
  std::condition_variable changed;
  bool reported = false;
  bool released = false;

  // Sends 100 progress reports (1 to 100 of 100), then signals reported and waits; a stop before
  // release ends it as Interrupted, and a release writes three records and ends it as Done.
  Downloader Make() {
    return [this](const std::string&, const std::string& destination, RunFrontEnd& front_end) {
      for (std::uint64_t done = 1; done <= 100; ++done) front_end.ReportProgress({RunStage::kDownload, done, 100, 0});
      std::unique_lock lock(mutex);
      reported = true;
      changed.notify_all();
      // The stop arrives through the session's stop token; poll it under the condition's wait.
      while (!released && !front_end.StopRequested()) changed.wait_for(lock, std::chrono::milliseconds(1));
      if (!released) return DownloadResult::Interrupted();
      WriteFile(destination, NumberedRecords(3));
      return DownloadResult::Done();
    };
  }
  void WaitUntilReported() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return reported; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// The session is declared last, so it is destroyed first while the queue and event lists it posts
// to still exist.
class RunSessionTest : public ::testing::Test {
 protected:
  RunSessionTest() { session = std::make_unique<RunSession>(queue.Poster(), Recorder()); }

  // Each report becomes a string in events, so a test compares the whole sequence the window would
  // see.
  RunSession::Reports Recorder() {
    RunSession::Reports reports;
    reports.clear_status_log = [this] { events.push_back("clear"); };
    reports.append_status_line = [this](const std::string& line) { events.push_back(line); };
    reports.show_progress = [this](const RunProgress& progress) {
      events.push_back("progress " + std::to_string(progress.done));
    };
    reports.set_busy_cursor = [this](bool busy) { events.push_back(busy ? "busy" : "normal"); };
    // When ended arrives the session must already count as stopped, so the window can start
    // another run from inside this callback.
    reports.ended = [this](const RunEnd& end) {
      EXPECT_FALSE(session->running());
      ended.push_back(end);
    };
    return reports;
  }
  // The download defaults to empty; with the source left at its default, range 1..2 resolves to
  // the mirror's astorb_9999.txt, as the no-downloader test shows.
  RunSession::Job Job(const std::string& start, const std::string& end, Downloader download = {}) {
    RunOptions options;
    options.mode = SelectionMode::kRange;
    options.range_start_text = start;
    options.range_end_text = end;
    return {options, PathsInFolder(folder.folder()), {"https://pub.example/a.gz", "mirror"}, std::move(download)};
  }
  void RunToItsEnd() {
    queue.RunUntil([this] { return !ended.empty(); });
  }

  TempFolder folder;
  UiQueue queue;
  std::vector<std::string> events;
  std::vector<RunEnd> ended;
  std::unique_ptr<RunSession> session;
};

// A refusal returns neither started nor an error box, and the check below shows nothing was posted
// to the window and no file was written.
TEST_F(RunSessionTest, ARefusedRangeStartsNothingAndReportsNothing) {
  for (const auto& [start, end] : {std::pair{"5", "2"}, std::pair{"0", "5"}, std::pair{"-3", "5"}}) {
    const RunSession::StartResult result = session->Start(Job(start, end));
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_FALSE(session->running());
  }
  EXPECT_EQ(queue.Size(), 0U);
  EXPECT_TRUE(folder.Names().empty());
}

// The end text is parsed first, so the box names '2.' even though the start text is also invalid.
TEST_F(RunSessionTest, AnInvalidRangeGivesTheGeneralErrorBoxAndStartsNothing) {
  const RunSession::StartResult result = session->Start(Job("1.5", "2."));
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, GeneralErrorBox("'2.' is not a valid integer value"));
  EXPECT_FALSE(session->running());
  EXPECT_EQ(queue.Size(), 0U);
}

TEST_F(RunSessionTest, ADownloadReportsEveryStageInOrderAndCoalescesItsProgress) {
  HeldDownload download;
  ASSERT_TRUE(session->Start(Job("2", "3", download.Make())).started);
  EXPECT_TRUE(session->running());
  // Refused while the first run is still held in its download.
  EXPECT_FALSE(session->Start(Job("1", "2")).started);  // one run at a time
  download.WaitUntilReported();
  // A hundred reports while the window was busy: one update waits, showing the latest figures.
  queue.RunQueued();
  EXPECT_EQ(std::count(events.begin(), events.end(), "progress 100"), 1);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("progress"); }),
            1);
  download.Release();
  RunToItsEnd();
  const std::vector<std::string> expected = {"busy", "clear", "Connecting FTP site", "Downloading astorb.dat",
                                             "progress 100", "Downloading completed", "Converting astorb.dat"};
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 7), expected);
  EXPECT_EQ(events.back(), "Finished");
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0].result.outcome, RunOutcome::kFinished);
  EXPECT_FALSE(ended[0].stop_requested);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 2U * 138U);
}

// A stop during the download leaves the old asteroid.cat untouched and no other files in the
// folder, and the cursor returns to normal last.
TEST_F(RunSessionTest, AStopEndsTheRunWithTheOldFilesAndSaysSo) {
  WriteFile(folder.file("asteroid.cat"), "old\r\n");
  HeldDownload download;
  ASSERT_TRUE(session->Start(Job("1", "2", download.Make())).started);
  download.WaitUntilReported();
  session->RequestStop();
  RunToItsEnd();
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0].result.outcome, RunOutcome::kInterrupted);
  EXPECT_TRUE(ended[0].stop_requested);
  EXPECT_EQ(events.back(), "normal");
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), "old\r\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"asteroid.cat"});
}

// An exception from inside the run becomes a kFailed end carrying its what() text, and a second
// Start succeeds afterwards.
TEST_F(RunSessionTest, AFaultOfTheProgramEndsAsAFailureWithTheNormalCursor) {
  const Downloader broken = [](const std::string&, const std::string&, RunFrontEnd&) -> DownloadResult {
    throw std::logic_error("broken invariant");
  };
  ASSERT_TRUE(session->Start(Job("1", "2", broken)).started);
  RunToItsEnd();
  ASSERT_EQ(ended.size(), 1U);
  EXPECT_EQ(ended[0].result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(ended[0].result.message, "broken invariant");
  EXPECT_EQ(events.back(), "normal");
  EXPECT_TRUE(session->Start(Job("1", "2", broken)).started);  // the session is usable again
  RunToItsEnd();
}

// An empty Downloader makes the download fail with a message that names the address it would have
// used.
TEST_F(RunSessionTest, WithoutADownloaderEveryDownloadFails) {
  ASSERT_TRUE(session->Start(Job("1", "2")).started);
  RunToItsEnd();
  EXPECT_EQ(ended[0].result.outcome, RunOutcome::kDownloadFailed);
  EXPECT_EQ(ended[0].result.message,
            "Error downloading file ASTORB.DAT http://mirror/public/astorb_9999.txt\nthis build cannot download");
}

// Tasks the run posted before the reset are still queued, but running them changes nothing and
// ended is never called.
TEST_F(RunSessionTest, DestroyingTheSessionStopsTheRunAndDropsItsLateReports) {
  HeldDownload download;
  ASSERT_TRUE(session->Start(Job("1", "2", download.Make())).started);
  download.WaitUntilReported();
  session.reset();  // returns only once the run has stopped
  const std::size_t before = events.size();
  queue.RunQueued();
  EXPECT_EQ(events.size(), before);
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(folder.Names().empty());
}

// When box is nullopt the test skips the box check; it does not assert that no box is shown.
struct AfterRunCase {
  const char* name;
  RunOutcome outcome;
  bool stop_requested;
  AfterRunAction action;
  std::optional<BoxMessage> box;
};

class DecideAfterRunTest : public ::testing::TestWithParam<AfterRunCase> {};

TEST_P(DecideAfterRunTest, WhatTheWindowDoes) {
  RunEnd end;
  end.result.outcome = GetParam().outcome;
  end.result.message = "the message";
  end.stop_requested = GetParam().stop_requested;
  const AfterRun after = DecideAfterRun(end);
  EXPECT_EQ(after.action, GetParam().action);
  if (GetParam().box) {
    EXPECT_EQ(after.box, *GetParam().box);
  }
}

// Any run with a stop requested closes at once; otherwise a finished run pauses then closes, a
// failed download shows its box then closes, and a failure or an interruption keeps the window
// open with the general error box.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DecideAfterRunTest,
    ::testing::Values(
        AfterRunCase{"finished", RunOutcome::kFinished, false, AfterRunAction::kPauseThenClose, std::nullopt},
        AfterRunCase{"download_failed", RunOutcome::kDownloadFailed, false, AfterRunAction::kShowMessageThenClose,
                     DownloadFailedBox("the message")},
        AfterRunCase{"file_error", RunOutcome::kFailed, false, AfterRunAction::kStayOpenShowError,
                     GeneralErrorBox("the message")},
        AfterRunCase{"interrupted", RunOutcome::kInterrupted, false, AfterRunAction::kStayOpenShowError,
                     GeneralErrorBox("the message")},
        AfterRunCase{"closed_while_finishing", RunOutcome::kFinished, true, AfterRunAction::kCloseNow, std::nullopt},
        AfterRunCase{"closed_while_downloading", RunOutcome::kInterrupted, true, AfterRunAction::kCloseNow,
                     std::nullopt},
        AfterRunCase{"closed_after_a_failed_download", RunOutcome::kDownloadFailed, true, AfterRunAction::kCloseNow,
                     std::nullopt},
        AfterRunCase{"closed_after_a_file_error", RunOutcome::kFailed, true, AfterRunAction::kCloseNow,
                     std::nullopt}),
    [](const ::testing::TestParamInfo<AfterRunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbcat::form
