/*
 * Turns a command line into an exit code. Parse errors, help and version are answered at once.
 * Otherwise Run merges the settings, resolves the working folder, checks the range, picks a
 * downloader and executes the run through ConsoleFrontEnd, which writes status lines to the out
 * stream and progress to the err stream. Whatever the run ends with, ReportResult or the catch
 * blocks of RunCommandLine write the message and choose the code, so no exception leaves
 * RunCommandLine.
 */
#include "cli_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "cli_options.h"
#include "orbcat_version.h"
#include "os_calls.h"
#include "run_error.h"
#include "settings.h"

namespace orbcat::cli {
namespace {

class ConsoleFrontEnd final : public RunFrontEnd {
 public:
  ConsoleFrontEnd(Console& console, bool quiet) : console_(console), quiet_(quiet) {}

  void ClearStatusLog() override {}
  void AppendStatusLine(const std::string& line) override {
    // A progress line has no newline of its own, so it is ended first; otherwise the status text
    // would continue on the same terminal line.
    EndProgressLine();
    // Quiet hides status lines only; progress and errors still go to the err stream.
    if (!quiet_) console_.out << line << std::endl;
  }
  void ReportProgress(const RunProgress& progress) override;
  void SetBusyCursor(bool) override {}
  // With no stop flag the run is never asked to stop.
  bool StopRequested() override { return console_.stop != nullptr && console_.stop->load(); }

  void EndProgressLine() {
    // The newline is written only if a progress line was drawn since the last call, so extra
    // calls, such as the one Run makes after the run, add nothing.
    if (progress_shown_) console_.err << '\n';
    progress_shown_ = false;
  }

 private:
  Console& console_;
  bool quiet_;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

void ConsoleFrontEnd::ReportProgress(const RunProgress& progress) {
  // Progress is drawn only when stderr is a terminal, so a redirected stderr gets no
  // carriage-return lines.
  if (!console_.progress_on_err) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Decimal megabytes: 2,500,000 bytes done shows as "2.5 MB".
  const double megabytes = static_cast<double>(progress.done) / 1e6;
  char text[160];
  if (progress.stage == RunStage::kDownload) {
    // The leading carriage return draws each report over the previous one on the same line.
    std::snprintf(text, sizeof text, "\rdownloaded %.1f MB", megabytes);
  } else {
    std::snprintf(text, sizeof text, "\rread %.1f MB, %llu lines", megabytes,
                  static_cast<unsigned long long>(progress.lines));
  }
  std::string line = text;
  // The total is truncated to whole megabytes: 12,345,678 bytes gives "of 12 MB".
  if (progress.total > 0) line += " of " + std::to_string(progress.total / 1000000) + " MB";
  // Speed is left out for the first tenth of a second, when the tiny divisor would give a
  // meaningless rate; 25 MB in 10 s shows as 2 MB/s, truncated.
  if (seconds > 0.1) line += ", " + std::to_string(static_cast<long long>(megabytes / seconds)) + " MB/s";
  // The three blanks overwrite up to three characters left over when this text is shorter than the
  // one before.
  console_.err << line << "   " << std::flush;
  progress_shown_ = true;
}

int ExitCodeFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kInvalidInput: return exit_code::kBadArguments;
    case ErrorKind::kFile: return exit_code::kFileError;
    case ErrorKind::kInterrupted: return exit_code::kInterrupted;
  }
  // Reached only for a kind outside the three cases above.
  return exit_code::kFileError;
}

std::string WorkingFolder(const std::string& requested) {
  if (requested.empty()) return ExecutableFolder();
  std::error_code error;
  // With the error_code form, a filesystem failure also counts as not found instead of throwing.
  if (!std::filesystem::is_directory(FsPath(requested), error)) {
    throw RunError(ErrorKind::kInvalidInput, "Folder not found: " + requested);
  }
  std::string folder = requested;
  // The requested folder is not empty here, so back() is valid. "data" becomes "data" plus the
  // separator, while a name already ending in either separator stays as it is.
  if (folder.back() != kPathSeparator && folder.back() != '/') folder += kPathSeparator;
  return folder;
}

// The built-in defaults, then orbcat.ini, then the command line: the last word wins.
Settings EffectiveSettings(const CliOptions& options, const Console& console) {
  // Console.settings_folder lets the caller choose where orbcat.ini is read; empty means the
  // executable's folder.
  Settings settings = LoadSettings(console.settings_folder.empty() ? ExecutableFolder() : console.settings_folder);
  if (options.publisher_url) settings.publisher_url = *options.publisher_url;
  if (options.mirror_host) settings.mirror_host = *options.mirror_host;
  if (options.stall_timeout_seconds) settings.stall_timeout_seconds = *options.stall_timeout_seconds;
  return settings;
}

// The message users and scripts look for comes first on stderr, the diagnostic (which file,
// what the server said) after it.
int ReportResult(const RunResult& result, Console& console) {
  if (result.outcome == RunOutcome::kFinished) return exit_code::kDone;
  if (result.outcome == RunOutcome::kDownloadFailed) {
    // Only the first line of a download failure's message is printed. When there is no newline,
    // find gives npos and substr takes the whole message.
    console.err << result.message.substr(0, result.message.find('\n')) << std::endl;
  } else {
    console.err << WithFullStop(result.message) << std::endl;
  }
  if (!result.diagnostic.empty()) console.err << "orbcat-cli: " << result.diagnostic << std::endl;
  switch (result.outcome) {
    case RunOutcome::kDownloadFailed: return exit_code::kDownloadFailed;
    case RunOutcome::kInterrupted: return exit_code::kInterrupted;
    // A failed run takes its code from the kind of error it recorded.
    default: return ExitCodeFor(result.error_kind);
  }
}

int Run(const CliOptions& options, Console& console, const DownloaderFactory& make_downloader) {
  // Settings and folder come before the range check; a RunError from either is caught in
  // RunCommandLine.
  const Settings settings = EffectiveSettings(options, console);
  const RunPaths paths = PathsInFolder(WorkingFolder(options.folder));
  const RangeCheck range = CheckRange(options.run);
  // A refused range ends with kBadArguments before anything is downloaded.
  if (!range) {
    console.err << "orbcat-cli: range refused: " << range.refusal << std::endl;
    return exit_code::kBadArguments;
  }
  // An empty factory, or one that returns an empty downloader, falls back to MakeDownloader with
  // the merged download options.
  Downloader download = make_downloader ? make_downloader(settings.Download()) : Downloader{};
  if (!download) download = MakeDownloader(settings.Download());
  ConsoleFrontEnd front_end(console, options.quiet);
  const RunResult result = ExecuteRun(options.run, *range, paths, settings.Sources(), download, front_end);
  // Ends any progress line so that ReportResult's messages start on a line of their own.
  front_end.EndProgressLine();
  return ReportResult(result, console);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, Console& console, const Downloader& download) {
  // The downloader is captured by reference, which holds because the run finishes before this call
  // returns. An empty one is replaced by MakeDownloader in Run.
  return RunCommandLine(arguments, console, [&download](const DownloadOptions&) { return download; });
}

int RunCommandLine(const std::vector<std::string>& arguments, Console& console,
                   const DownloaderFactory& make_downloader) {
  const ParseResult parsed = ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    // The error, a blank line, then the usage, all on the err stream.
    console.err << "orbcat-cli: " << parsed.error << "\n\n" << UsageText();
    return exit_code::kBadArguments;
  }
  // Help is checked before version, so giving both prints only the usage.
  if (parsed.options.show_help) {
    console.out << UsageText();
    return exit_code::kDone;
  }
  if (parsed.options.show_version) {
    console.out << "orbcat-cli " << kVersionText << "\n";
    return exit_code::kDone;
  }
  try {
    return Run(parsed.options, console, make_downloader);
  } catch (const RunError& error) {  // settings, the folder or the range texts, before the run
    console.err << WithFullStop(error.what()) << std::endl;
    if (!error.diagnostic().empty()) console.err << "orbcat-cli: " << error.diagnostic() << std::endl;
    return ExitCodeFor(error.kind());
  } catch (const std::exception& error) {  // a fault of the program: said, never a crash
    console.err << "orbcat-cli: unexpected error: " << error.what() << std::endl;
    return exit_code::kFileError;
  } catch (...) {
    console.err << "orbcat-cli: unexpected error" << std::endl;
    return exit_code::kFileError;
  }
}

}  // namespace orbcat::cli
