/*
 * Turns the argument list into CliOptions in one left-to-right pass, stopping at the first
 * argument it cannot accept and leaving the reason in the result's error. Each argument is offered
 * first to the setting options, then to the selection options, then to the rest. An option that
 * takes values advances the shared index past them. Setting values are checked with the same
 * problem functions as the settings file, and selection options may repeat but not mix.
 */
#include "cli_options.h"

#include "settings.h"

namespace orbcat::cli {
namespace {

using Arguments = std::vector<std::string>;

// Only a leading "--" counts here. "-h" is matched by name in ParseOption but can still be taken
// as a value.
bool IsOption(const std::string& argument) { return argument.rfind("--", 0) == 0; }

// Takes the value after an option, or records why it is missing.
bool TakeValue(const Arguments& arguments, std::size_t& index, std::string& value, std::string& error) {
  // A missing next argument, or one starting with "--", means no value. So "--folder --quiet" is
  // an error, not a folder named --quiet.
  if (index + 1 >= arguments.size() || IsOption(arguments[index + 1])) {
    error = "option " + arguments[index] + " needs a value";
    return false;
  }
  // The pre-increment moves index onto the value, so the caller's loop continues after it.
  value = arguments[++index];
  return true;
}

bool ParseSource(const std::string& name, Source& source, std::string& error) {
  if (name == "publisher") source = Source::kPublisher;
  else if (name == "mirror") source = Source::kMirror;
  else error = "unknown source '" + name + "' (use publisher or mirror)";
  // Returns true only when no error was set. This relies on error being empty on entry, which
  // holds because parsing stops at the first error.
  return error.empty();
}

// Takes the value of a setting option and checks it as orbcat.ini's value would be checked.
bool TakeSetting(const Arguments& arguments, std::size_t& index, std::optional<std::string>& setting,
                 std::string (*problem_of)(std::string_view), std::string& error) {
  // The option name is taken before TakeValue advances index. A message then reads like:
  // --stall-timeout '0' followed by the problem.
  const std::string& option = arguments[index];
  std::string value;
  if (!TakeValue(arguments, index, value, error)) return false;
  // The problem function returns an empty string for an acceptable value and otherwise the words
  // that finish the message.
  if (const std::string problem = problem_of(value); !problem.empty()) {
    error = option + " '" + value + "' " + problem;
    return false;
  }
  setting = value;
  return true;
}

bool TakeStallTimeout(const Arguments& arguments, std::size_t& index, std::optional<long>& seconds,
                      std::string& error) {
  std::optional<std::string> text;
  if (!TakeSetting(arguments, index, text, StallTimeoutProblem, error)) return false;
  // The text has already passed StallTimeoutProblem, so it is only converted here.
  seconds = ParseStallTimeout(*text);
  return true;
}

// The working folder; an empty one would silently mean the program's own folder.
bool TakeFolder(const Arguments& arguments, std::size_t& index, std::string& folder, std::string& error) {
  if (!TakeValue(arguments, index, folder, error)) return false;
  // "--folder" followed by an empty argument passes TakeValue, so the empty name is refused here.
  if (folder.empty()) error = "option --folder needs a folder name, not an empty one";
  return error.empty();
}

// --all, --first and --range each choose the lines to convert; two different ones contradict
// each other, so neither silently wins. `chosen_by` is the first one given, empty before.
bool ChooseSelection(const std::string& option, std::string& chosen_by, std::string& error) {
  // Repeating the same option is accepted: "--all --all" is fine, while "--all --range 1 5" fails,
  // naming both options.
  if (!chosen_by.empty() && chosen_by != option) {
    error = "options " + chosen_by + " and " + option + " cannot be used together (give one of --all, --first, --range)";
    return false;
  }
  chosen_by = option;
  return true;
}

bool TakeRange(const Arguments& arguments, std::size_t& index, RunOptions& run, std::string& error) {
  run.mode = SelectionMode::kRange;
  // Two arguments must follow, neither starting with "--". The values are kept as text and are not
  // checked as numbers here.
  if (index + 2 >= arguments.size() || IsOption(arguments[index + 1]) || IsOption(arguments[index + 2])) {
    error = "option --range needs two values: FROM TO";
    return false;
  }
  run.range_start_text = arguments[++index];
  run.range_end_text = arguments[++index];
  return true;
}

// Handles the selection options; nullopt when the option at `index` is not one.
std::optional<bool> ParseSelectionOption(const Arguments& arguments, std::size_t& index, CliOptions& options,
                                         std::string& chosen_by, std::string& error) {
  const std::string& option = arguments[index];
  // nullopt lets ParseOption try the remaining options, while true or false means this function
  // handled the option.
  if (option != "--all" && option != "--first" && option != "--range") return std::nullopt;
  if (!ChooseSelection(option, chosen_by, error)) return false;
  if (option == "--range") return TakeRange(arguments, index, options.run, error);
  // "--first" selects kFirst9999, the default shown in the usage text.
  options.run.mode = option == "--all" ? SelectionMode::kAll : SelectionMode::kFirst9999;
  return true;
}

// Handles the options that override a setting; nullopt when the option at `index` is not one.
std::optional<bool> ParseSettingOption(const Arguments& arguments, std::size_t& index, CliOptions& options,
                                       std::string& error) {
  const std::string& option = arguments[index];
  if (option == "--publisher-url") return TakeSetting(arguments, index, options.publisher_url, WebAddressProblem, error);
  if (option == "--mirror-host") return TakeSetting(arguments, index, options.mirror_host, HostProblem, error);
  if (option == "--stall-timeout") return TakeStallTimeout(arguments, index, options.stall_timeout_seconds, error);
  return std::nullopt;
}

// Handles one option at `index`; false with `error` set when it is not understood.
bool ParseOption(const Arguments& arguments, std::size_t& index, CliOptions& options, std::string& selection_chosen_by,
                 std::string& error) {
  // The condition tests whether the option was handled, and *handled is then that option's result.
  if (const std::optional<bool> handled = ParseSettingOption(arguments, index, options, error)) return *handled;
  if (const std::optional<bool> handled = ParseSelectionOption(arguments, index, options, selection_chosen_by, error)) {
    return *handled;
  }
  const std::string& option = arguments[index];
  RunOptions& run = options.run;
  if (option == "--source") {
    std::string name;
    // The && runs ParseSource only once a value was taken, so a missing value and an unknown name
    // each give their own error.
    return TakeValue(arguments, index, name, error) && ParseSource(name, run.source, error);
  } else if (option == "--convert-only") run.conversion_only = true;
  else if (option == "--delete-after") run.delete_afterwards = true;
  else if (option == "--folder") return TakeFolder(arguments, index, options.folder, error);
  else if (option == "--quiet") options.quiet = true;
  else if (option == "--help" || option == "-h") options.show_help = true;
  else if (option == "--version") options.show_version = true;
  else {
    // Any argument not matched above lands here, including a bare word without dashes such as
    // "astorb.dat".
    error = "unknown option '" + option + "'";
    return false;
  }
  return true;
}

}  // namespace

ParseResult ParseCommandLine(const Arguments& arguments) {
  ParseResult result;
  std::string selection_chosen_by;  // the first of --all, --first, --range given
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    // Options parsed before a failure stay set in the result, and the caller checks error to
    // decide.
    if (!ParseOption(arguments, index, result.options, selection_chosen_by, result.error)) break;
  }
  return result;
}

std::string UsageText() {
  // A raw string, so its quotes and layout are printed exactly as written, with no escaping.
  return R"(Usage: orbcat-cli [--all | --first | --range FROM TO] [--source publisher|mirror]
                  [--convert-only] [--delete-after] [--folder DIR] [--quiet]
                  [--publisher-url URL] [--mirror-host HOST] [--stall-timeout SECONDS]
                  [--help] [--version]

Downloads astorb.dat and converts it into asteroid.cat (138-byte records) in DIR.

  --all                    convert every line
  --first                  convert the first 9999 lines (default)
  --range FROM TO          convert lines FROM to TO (1-based, inclusive)
  --source NAME            publisher or mirror (default: mirror)
  --convert-only           do not download; convert the astorb.dat already in DIR
  --delete-after           delete astorb.dat after converting it
  --folder DIR             working folder (default: the folder of this program)
  --publisher-url URL      http or https address of the publisher's astorb.dat
                           (default: https://ftp.lowell.edu/pub/elgb/astorb.dat.gz)
  --mirror-host HOST       mirror host, optionally with a port, e.g. 127.0.0.1:8080
                           (default: qor); the mirror serves /public/astorb_9999.txt
                           and /public/astorb.txt over http
  --stall-timeout SECONDS  give up when no byte arrives for this long, 1 to 3600
                           (default: 60)
  --quiet                  print no status lines
  --help                   show this text
  --version                show the version

Settings: an optional orbcat.ini next to this program overrides the defaults:
  [sources]  publisher_url=URL  mirror_host=HOST
  [links]    link1=URL  link2=URL
  [download] stall_timeout_seconds=SECONDS
The options above win over the file. A malformed file is an error (exit code 1).

Exit codes: 0 done, 1 bad arguments, range or settings, 2 download failed,
3 file error, 130 interrupted (the existing files are left as they were).
)";
}

}  // namespace orbcat::cli
