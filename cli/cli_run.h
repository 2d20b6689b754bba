// Runs orbcat-cli's options and turns every outcome into an exit code, in one place.
#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "download.h"
#include "run.h"

namespace orbcat::cli {

namespace exit_code {
inline constexpr int kDone = 0;
inline constexpr int kBadArguments = 1;
inline constexpr int kDownloadFailed = 2;
inline constexpr int kFileError = 3;
inline constexpr int kInterrupted = 130;
}  // namespace exit_code

struct Console {
  std::ostream& out;                // status log lines
  std::ostream& err;                // errors, diagnostics and (on a terminal) progress
  bool progress_on_err = false;     // stderr is a terminal
  const std::atomic<bool>* stop = nullptr;  // set by Ctrl+C
  std::string settings_folder = {};  // where orbcat.ini is looked for; empty: the program's folder
};

// Makes the downloader once the settings (the stall timeout) are known.
using DownloaderFactory = std::function<Downloader(const DownloadOptions& options)>;

int RunCommandLine(const std::vector<std::string>& arguments, Console& console,
                   const DownloaderFactory& make_downloader);

// Runs with the given downloader as it is; an empty one stands for the real (libcurl) one.
int RunCommandLine(const std::vector<std::string>& arguments, Console& console, const Downloader& download);

}  // namespace orbcat::cli
