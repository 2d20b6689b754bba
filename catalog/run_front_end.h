// What the run needs of whoever started it (the window's run session, the command line): it
// reports facts (status lines, progress, the busy cursor) and asks whether it should stop.
#pragma once

#include <cstdint>
#include <string>

namespace orbcat {

enum class RunStage { kDownload, kConversion };

struct RunProgress {
  RunStage stage = RunStage::kConversion;
  std::uint64_t done = 0;   // bytes downloaded, or bytes of astorb.dat read
  std::uint64_t total = 0;  // 0 when unknown
  std::uint64_t lines = 0;  // lines read so far while converting
};

// The run reports what happens; what to do about the end of a run is the caller's, from the
// RunResult.
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  virtual void ClearStatusLog() = 0;
  virtual void AppendStatusLine(const std::string& line) = 0;
  virtual void ReportProgress(const RunProgress& progress) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual bool StopRequested() = 0;  // the window was closed, Ctrl+C was pressed
};

}  // namespace orbcat
