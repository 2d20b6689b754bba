// orbcat-cli's options: one struct, filled from the command line, then run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run_options.h"

namespace orbcat::cli {

struct CliOptions {
  RunOptions run;         // defaults as the window's: first 9999, mirror, download, keep astorb.dat
  std::string folder;     // empty: the folder of the executable
  // Settings given on the command line; they win over orbcat.ini and the built-in defaults.
  std::optional<std::string> publisher_url;
  std::optional<std::string> mirror_host;
  std::optional<long> stall_timeout_seconds;
  bool quiet = false;
  bool show_help = false;
  bool show_version = false;
};

struct ParseResult {
  CliOptions options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace orbcat::cli
