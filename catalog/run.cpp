#include "run.h"

#include <optional>

#include "astorb_reader.h"
#include "download_result.h"
#include "folder_lock.h"
#include "os_calls.h"
#include "record_format.h"
#include "run_error.h"
#include "text_files.h"

namespace orbcat {
namespace {

// How many lines pass between progress reports and checks for a stop request.
constexpr std::uint64_t kLinesPerReport = 16384;

void ThrowIfStopRequested(RunFrontEnd& front_end) {
  if (front_end.StopRequested()) throw RunError(ErrorKind::kInterrupted, kInterruptedText);
}

// astorb.dat as the converter reads it: a stop request is honoured between any two reads, so
// that even a file of one endless line stops at once.
class StoppableInput final : public ByteSource {
 public:
  StoppableInput(InputFile& file, RunFrontEnd& front_end) : file_(file), front_end_(front_end) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    ThrowIfStopRequested(front_end_);
    return file_.Read(buffer, size);
  }

 private:
  InputFile& file_;
  RunFrontEnd& front_end_;
};

class LineConverter {
 public:
  LineConverter(const RunOptions& options, const LineRange& range, RunFrontEnd& front_end)
      : mode_(options.mode), range_(range), front_end_(front_end) {}

  // Reads astorb.dat line by line and writes the selected lines, converted, into `output`.
  void Convert(InputFile& input, std::uint64_t input_size, ReplacementFile& output) {
    StoppableInput stoppable(input, front_end_);
    AstorbReader reader(stoppable, AstorbReader::kDefaultBufferSize, kCompleteAstorbLineLength);
    BufferedWriter writer(output);
    std::int64_t line_number = 1;
    std::string_view line;
    while (reader.Next(line)) {
      if (IsLineSelected(line_number, mode_, range_.from, range_.to)) {
        char* record = writer.Reserve(kCatalogRecordLength);
        const std::size_t length = ConvertAstorbLine(line, record);
        record[length] = '\r';
        record[length + 1] = '\n';
        writer.Commit(length + 2);
      }
      ++line_number;
      if (static_cast<std::uint64_t>(line_number) % kLinesPerReport == 0) {
        Report(reader.bytes_read(), input_size, line_number - 1);
        ThrowIfStopRequested(front_end_);
      }
      if (IsSelectionDone(line_number, mode_, range_.to)) break;
    }
    writer.Flush();
    Report(reader.bytes_read(), input_size, line_number - 1);
  }

 private:
  void Report(std::uint64_t done, std::uint64_t total, std::int64_t lines) {
    front_end_.ReportProgress({RunStage::kConversion, done, total, static_cast<std::uint64_t>(lines)});
  }

  SelectionMode mode_;
  LineRange range_;
  RunFrontEnd& front_end_;
};

// Nothing but a regular file is read or replaced: a FIFO, a device or a folder in place of
// either file fails here, before any network traffic, and never blocks.
void RequireRegularFiles(const RunPaths& paths) {
  RequireRegularFileOrNothing(paths.astorb_dat);
  RequireRegularFileOrNothing(paths.asteroid_cat);
}

// The message box of a failed download: the first line as the design words it, the reason on a
// second line for the user who has no console to read it from.
RunResult DownloadFailed(const std::string& url, const DownloadFailure& failure) {
  RunResult result;
  result.outcome = RunOutcome::kDownloadFailed;
  result.message = kDownloadErrorPrefix + AddressForDisplay(url);
  if (!failure.reason.empty()) result.message += "\n" + failure.reason;
  result.diagnostic = failure.reason;
  result.download_failure = failure;
  return result;
}

// Returns the failure when the download failed; no file has changed then.
std::optional<RunResult> DownloadStage(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                                       const SourceAddresses& sources, const Downloader& download,
                                       RunFrontEnd& front_end) {
  front_end.AppendStatusLine(status_line::kConnecting);
  front_end.AppendStatusLine(status_line::kDownloading);
  const std::string url = ChooseSourceUrl(options, range, sources);
  const DownloadResult result = download(url, paths.astorb_dat, front_end);
  if (result.status == DownloadResult::Status::kInterrupted) throw RunError(ErrorKind::kInterrupted, kInterruptedText);
  if (result.status == DownloadResult::Status::kFailed) return DownloadFailed(url, result.failure);
  front_end.AppendStatusLine(status_line::kDownloadCompleted);
  return std::nullopt;
}

void ConvertStage(const RunOptions& options, const LineRange& range, const RunPaths& paths, RunFrontEnd& front_end) {
  front_end.AppendStatusLine(status_line::kConverting);
  // A catalogue another program holds open (the planetarium, on Windows) would only fail the
  // final rename, after the whole conversion; it fails here instead, before anything is written.
  if (Os().check_replaceable(paths.asteroid_cat.c_str()) != 0) throw FileError(LastOsError(), paths.asteroid_cat);
  const std::uint64_t input_size = StatPath(paths.astorb_dat).size;
  InputFile input(paths.astorb_dat);
  ReplacementFile output(paths.asteroid_cat);
  LineConverter(options, range, front_end).Convert(input, input_size, output);
  front_end.AppendStatusLine(status_line::kConverted);
  input.Close();
  ThrowIfStopRequested(front_end);  // the last moment a stop can keep the old catalogue
  output.Commit();
}

RunResult RunLocked(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                    const SourceAddresses& sources, const Downloader& download, RunFrontEnd& front_end) {
  FolderLock lock(FolderOf(paths.asteroid_cat));
  ReplacementFile::RemoveLeftovers(paths.asteroid_cat);
  ReplacementFile::RemoveLeftovers(paths.astorb_dat);
  RequireRegularFiles(paths);
  if (!options.conversion_only) {
    if (std::optional<RunResult> failed = DownloadStage(options, range, paths, sources, download, front_end)) {
      return *std::move(failed);
    }
  }
  ConvertStage(options, range, paths, front_end);
  if (options.delete_afterwards) Os().remove(paths.astorb_dat.c_str());  // a failure is not reported
  front_end.AppendStatusLine(status_line::kFinished);
  return {};
}

RunResult Failed(const RunError& error) {
  RunResult result;
  result.outcome = error.kind() == ErrorKind::kInterrupted ? RunOutcome::kInterrupted : RunOutcome::kFailed;
  result.error_kind = error.kind();
  result.message = error.what();
  result.diagnostic = error.diagnostic();
  return result;
}

}  // namespace

RunResult ExecuteRun(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                     const SourceAddresses& sources, const Downloader& download, RunFrontEnd& front_end) {
  front_end.SetBusyCursor(true);
  front_end.ClearStatusLog();
  RunResult result;
  try {
    result = RunLocked(options, range, paths, sources, download, front_end);
  } catch (const RunError& error) {
    result = Failed(error);
  }
  // The busy cursor stays after a finished run until the window closes.
  if (result.outcome != RunOutcome::kFinished) front_end.SetBusyCursor(false);
  return result;
}

}  // namespace orbcat
