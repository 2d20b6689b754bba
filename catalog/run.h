// The download-and-convert run: range check, download (unless conversion only), conversion of
// the selected lines into a new asteroid.cat, optional deletion of astorb.dat, and the status log.
// The front end, the paths and the texts of the run have headers of their own; this one includes
// them for its callers.
#pragma once

#include <functional>
#include <string>

#include "download_result.h"
#include "run_error.h"
#include "run_front_end.h"
#include "run_options.h"
#include "run_paths.h"
#include "run_texts.h"

namespace orbcat {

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

}  // namespace orbcat
