// A RunFrontEnd that records what the run asked of it, for assertions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run.h"

namespace orbcat::testing {

// Every call except ReportProgress is logged in order in events; progress goes only to reports,
// and status_log holds just the lines since the last clear.
class RecordingFrontEnd : public RunFrontEnd {
 public:
  void ClearStatusLog() override {
    events.push_back("clear");
    status_log.clear();
  }
  void AppendStatusLine(const std::string& line) override {
    events.push_back("line:" + line);
    status_log.push_back(line);
  }
  void ReportProgress(const RunProgress& progress) override { reports.push_back(progress); }
  void SetBusyCursor(bool busy) override {
    events.push_back(busy ? "busy" : "normal");
    busy_cursor = busy;
  }
  // With no stop_when set, the empty std::function tests false and no stop is ever requested;
  // otherwise the predicate sees the recorder's state, for example how many reports it holds.
  bool StopRequested() override { return stop_when && stop_when(*this); }

  std::vector<std::string> events;
  std::vector<std::string> status_log;
  std::vector<RunProgress> reports;
  bool busy_cursor = false;
  std::function<bool(const RecordingFrontEnd&)> stop_when;
};

}  // namespace orbcat::testing
