#include "run.h"

#include "astorb_reader.h"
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

// A run killed outright can leave its temporary files behind; the folder lock makes sure no
// other run is writing them now.
void RemoveLeftoverTemporaryFiles(const RunPaths& paths) {
  Os().remove(ReplacementFile::TemporaryPathFor(paths.asteroid_cat).c_str());
  Os().remove(ReplacementFile::TemporaryPathFor(paths.astorb_dat).c_str());
}

class LineConverter {
 public:
  LineConverter(const RunOptions& options, const LineRange& range, RunFrontEnd& front_end)
      : mode_(options.mode), range_(range), front_end_(front_end) {}

  // Reads astorb.dat line by line and writes the selected lines, converted, into `output`.
  void Convert(InputFile& input, std::uint64_t input_size, ReplacementFile& output) {
    AstorbReader reader(input);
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

// Returns false when the download failed (message shown, window asked to close).
bool DownloadStage(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                   const SourceAddresses& sources, const Downloader& download, RunFrontEnd& front_end) {
  front_end.AppendStatusLine(status_line::kConnecting);
  front_end.AppendStatusLine(status_line::kDownloading);
  const std::string url = ChooseSourceUrl(options, range, sources);
  const DownloadResult result = download(url, paths.astorb_dat, front_end);
  if (result.status == DownloadResult::Status::kInterrupted) throw RunError(ErrorKind::kInterrupted, kInterruptedText);
  if (result.status == DownloadResult::Status::kFailed) {
    front_end.SetBusyCursor(false);
    front_end.ReportDiagnostic(result.failure.reason);
    front_end.ShowMessage(kDownloadErrorPrefix + url);
    front_end.CloseMainWindow();
    return false;
  }
  front_end.AppendStatusLine(status_line::kDownloadCompleted);
  return true;
}

RunOutcome RunLocked(const RunOptions& options, const LineRange& range, const RunPaths& paths,
                     const SourceAddresses& sources, const Downloader& download, RunFrontEnd& front_end) {
  FolderLock lock(FolderOf(paths.asteroid_cat));
  RemoveLeftoverTemporaryFiles(paths);
  if (!options.conversion_only && !DownloadStage(options, range, paths, sources, download, front_end)) {
    return RunOutcome::kDownloadFailed;
  }
  front_end.AppendStatusLine(status_line::kConverting);
  {
    const std::uint64_t input_size = StatPath(paths.astorb_dat).size;
    InputFile input(paths.astorb_dat);
    ReplacementFile output(paths.asteroid_cat);
    LineConverter(options, range, front_end).Convert(input, input_size, output);
    front_end.AppendStatusLine(status_line::kConverted);
    input.Close();
    output.Commit();
  }
  if (options.delete_afterwards) Os().remove(paths.astorb_dat.c_str());  // a failure is not reported
  front_end.AppendStatusLine(status_line::kFinished);
  front_end.CloseMainWindow();
  return RunOutcome::kFinished;
}

}  // namespace

RunPaths PathsInFolder(const std::string& folder) { return {folder + "astorb.dat", folder + "asteroid.cat"}; }

RunOutcome ExecuteRun(const RunOptions& options, const RunPaths& paths, const SourceAddresses& sources,
                      const Downloader& download, RunFrontEnd& front_end) {
  const std::optional<LineRange> range = CheckRange(options);
  if (!range) return RunOutcome::kRangeRefused;
  front_end.SetBusyCursor(true);
  front_end.ClearStatusLog();
  try {
    return RunLocked(options, *range, paths, sources, download, front_end);
  } catch (...) {
    front_end.SetBusyCursor(false);
    throw;
  }
}

}  // namespace orbcat
