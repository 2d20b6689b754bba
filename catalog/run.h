// The download-and-convert run: range check, download (unless conversion only), conversion of
// the selected lines into a new asteroid.cat, optional deletion of astorb.dat, and the status log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "download_result.h"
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
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  virtual void ClearStatusLog() = 0;
  virtual void AppendStatusLine(const std::string& line) = 0;
  virtual void ReportProgress(const RunProgress& progress) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void ShowMessage(const std::string& text) = 0;  // modal; the application title as caption
  virtual void CloseMainWindow() = 0;                     // the window pauses a second first
  virtual bool StopRequested() = 0;                       // the window was closed, Ctrl+C was pressed
  // Technical detail behind a failed download ("HTTP 404", ...), for logs; not a status line.
  virtual void ReportDiagnostic(const std::string& /*detail*/) {}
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

enum class RunOutcome {
  kRangeRefused,    // end < start or start < 1: nothing happened at all
  kFinished,        // the catalogue was written; the window has been asked to close
  kDownloadFailed,  // the message was shown and the window asked to close; no file changed
};

// Runs once. Expected failures (an invalid range text, a file error, an interruption) are thrown
// as RunError after the run has closed its files, removed its temporary files and restored the
// normal cursor; the old asteroid.cat and astorb.dat are then exactly as they were.
RunOutcome ExecuteRun(const RunOptions& options, const RunPaths& paths, const SourceAddresses& sources,
                      const Downloader& download, RunFrontEnd& front_end);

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
