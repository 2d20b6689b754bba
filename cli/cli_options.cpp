#include "cli_options.h"


namespace orbcat::cli {
namespace {

using Arguments = std::vector<std::string>;

bool IsOption(const std::string& argument) { return argument.rfind("--", 0) == 0; }

// Takes the value after an option, or records why it is missing.
bool TakeValue(const Arguments& arguments, std::size_t& index, std::string& value, std::string& error) {
  if (index + 1 >= arguments.size() || IsOption(arguments[index + 1])) {
    error = "option " + arguments[index] + " needs a value";
    return false;
  }
  value = arguments[++index];
  return true;
}

bool ParseSource(const std::string& name, int& source, std::string& error) {
  if (name == "publisher") source = kSourcePublisher;
  else if (name == "mirror") source = kSourceMirror;
  else error = "unknown source '" + name + "' (use publisher or mirror)";
  return error.empty();
}

// Handles one option at `index`; false with `error` set when it is not understood.
bool ParseOption(const Arguments& arguments, std::size_t& index, CliOptions& options, std::string& error) {
  const std::string& option = arguments[index];
  RunOptions& run = options.run;
  if (option == "--all") run.mode = SelectionMode::kAll;
  else if (option == "--first") run.mode = SelectionMode::kFirst9999;
  else if (option == "--range") {
    run.mode = SelectionMode::kRange;
    if (index + 2 >= arguments.size() || IsOption(arguments[index + 1]) || IsOption(arguments[index + 2])) {
      error = "option --range needs two values: FROM TO";
      return false;
    }
    run.range_start_text = arguments[++index];
    run.range_end_text = arguments[++index];
  } else if (option == "--source") {
    std::string name;
    return TakeValue(arguments, index, name, error) && ParseSource(name, run.source, error);
  } else if (option == "--convert-only") run.conversion_only = true;
  else if (option == "--delete-after") run.delete_afterwards = true;
  else if (option == "--folder") return TakeValue(arguments, index, options.folder, error);
  else if (option == "--quiet") options.quiet = true;
  else if (option == "--help" || option == "-h") options.show_help = true;
  else if (option == "--version") options.show_version = true;
  else {
    error = "unknown option '" + option + "'";
    return false;
  }
  return true;
}

}  // namespace

ParseResult ParseCommandLine(const Arguments& arguments) {
  ParseResult result;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (!ParseOption(arguments, index, result.options, result.error)) break;
  }
  return result;
}

std::string UsageText() {
  return R"(Usage: orbcat-cli [--all | --first | --range FROM TO] [--source publisher|mirror]
                  [--convert-only] [--delete-after] [--folder DIR] [--quiet]
                  [--help] [--version]

Downloads astorb.dat and converts it into asteroid.cat (138-byte records) in DIR.

  --all               convert every line
  --first             convert the first 9999 lines (default)
  --range FROM TO     convert lines FROM to TO (1-based, inclusive)
  --source NAME       publisher or mirror (default: mirror)
  --convert-only      do not download; convert the astorb.dat already in DIR
  --delete-after      delete astorb.dat after converting it
  --folder DIR        working folder (default: the folder of this program)
  --quiet             print no status lines
  --help              show this text
  --version           show the version

Exit codes: 0 done, 1 bad arguments or range, 2 download failed, 3 file error,
130 interrupted (the existing files are left as they were).
)";
}

}  // namespace orbcat::cli
