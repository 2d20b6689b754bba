// The download-and-convert run: range check, download (unless conversion only), conversion of
// the selected lines into a new asteroid.cat, optional deletion of astorb.dat, and the status log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "download_result.h"
#include "run_error.h"
#include "run_options.h"

namespace orbcat {

enum class RunStage { kDownload, kConversion };

struct RunProgress {
  RunStage stage = RunStage::kConversion;
  std::uint64_t done = 0;   // bytes downloaded, or bytes of astorb.dat read
  std::uint64_t total = 0;  // 0 when unknown
  std::uint64_t lines = 0;  // lines read so far while converting
};

// What the run needs of whoever started it: the window and the command line each implement it.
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

struct RunPaths {
  std::string astorb_dat;
  std::string asteroid_cat;
};

// The two paths in a folder given with its trailing separator.
RunPaths PathsInFolder(const std::string& folder);

// Fetches an address into a file, replacing the file only when the transfer is complete. Reports
// progress and honours StopRequested through the front end.
using Downloader =
    std::function<DownloadResult(const std::string& url, const std::string& destination, RunFrontEnd& front_end)>;

// How a run ended. Every expected failure ends here as a value; only a fault in the program
// itself (out of memory, a broken invariant) leaves ExecuteRun as an exception.
enum class RunOutcome {
  kFinished,        // the catalogue was written
  kDownloadFailed,  // the download failed: no file changed; the window shows `message` and closes
  kFailed,          // a file error (or an invalid setting): `message` for the general error handler
  kInterrupted,     // stopped on request: the old files are as they were
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kFinished;
  ErrorKind error_kind = ErrorKind::kFile;  // kFailed: what kind of failure
  // kFailed: the error's text ("File not found"). kDownloadFailed: the message box text, the
  // design's first line ("Error downloading file ASTORB.DAT " and the address) and the reason on
  // a second line.
  std::string message;
  // Which file and why (kFailed), or the download's reason (kDownloadFailed), for the command
  // line's standard error; may be empty.
  std::string diagnostic;
  DownloadFailure download_failure;  // kDownloadFailed: the typed cause
};

// Runs once, for a range that CheckRange accepted. On any failure the run has closed its files,
// removed its temporary files and restored the normal cursor; the old asteroid.cat and
// astorb.dat are then exactly as they were.
RunResult ExecuteRun(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                     const SourceAddresses& sources, const Downloader& download, RunFrontEnd& front_end);

namespace status_line {
inline constexpr const char* kConnecting = "Connecting FTP site";
inline constexpr const char* kDownloading = "Downloading astorb.dat";
inline constexpr const char* kDownloadCompleted = "Downloading completed";
inline constexpr const char* kConverting = "Converting astorb.dat";
inline constexpr const char* kConverted = "astorb.dat converted";
inline constexpr const char* kFinished = "Finished";
}  // namespace status_line

inline constexpr const char* kDownloadErrorPrefix = "Error downloading file ASTORB.DAT ";
inline constexpr const char* kInterruptedText = "Interrupted: astorb.dat and asteroid.cat were left as they were";
inline constexpr const char* kFolderBusyText = "Another run is already working in this folder";

}  // namespace orbcat
