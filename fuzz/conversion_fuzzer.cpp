// Fuzzes the text reader and the conversion through the whole run, with astorb.dat and the new
// asteroid.cat held in memory behind the OS seam.
//
// Input: three control bytes, then the bytes of astorb.dat.
//   byte 0: selection mode (all, first 9999, range)
//   byte 1, 2: range start and end as signed bytes, so that refused ranges come up too
// How many bytes each read hands out is taken from the input's size, so that lines straddle
// reads in every possible way.
//
// Properties: the reader yields exactly the lines of an independent reference splitter, also
// with a tiny buffer that has to grow; the run writes one record per selected line, each ending
// in CR LF with no other CR or LF; a line of at least 179 bytes gives exactly 136 characters with
// the fixed separators in their columns; a refused range writes nothing.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>
#ifdef _WIN32
#include <process.h>
#endif

#include "astorb_reader.h"
#include "fuzz_check.h"
#include "os_calls.h"
#include "record_format.h"
#include "run.h"

namespace {

using orbcat::RunFrontEnd;

// The reading rules, byte by byte, written apart from the reader: LF ends a line; a CR is dropped
// wherever it stands (before LF it belongs to the line end); Ctrl+Z ends the text of its line,
// or the whole input when nothing of the line came before it; a last line without LF counts when
// any byte of it was read.
std::vector<std::string> ReferenceLines(std::string_view text) {
  constexpr char kCtrlZ = 26;
  std::vector<std::string> lines;
  std::string line;
  bool skipping_to_line_end = false;
  bool line_started = false;
  for (const char byte : text) {
    if (byte == '\n') {
      lines.push_back(line);
      line.clear();
      skipping_to_line_end = line_started = false;
      continue;
    }
    line_started = true;
    if (skipping_to_line_end || byte == '\r') continue;
    if (byte == kCtrlZ) {
      if (line.empty()) return lines;
      skipping_to_line_end = true;
      continue;
    }
    line += byte;
  }
  if (line_started) lines.push_back(line);
  return lines;
}

// astorb.dat and the temporary catalogue, in memory.
struct MemoryFiles {
  std::string_view astorb;
  std::size_t read_position = 0;
  std::size_t read_chunk = 1;
  std::string written;
  bool created = false;
  bool renamed = false;
};
MemoryFiles g_files;

constexpr int kInputFd = 1000;
constexpr int kOutputFd = 1001;
constexpr std::size_t kMostBytesPerWrite = 7919;  // short writes make the writer loop

orbcat::OsCalls MemoryOs() {
  orbcat::OsCalls calls{};
  calls.open_read = [](const char* path) {
    if (!std::string_view(path).ends_with("astorb.dat")) {
      orbcat::SetLastOsError(orbcat::os_error::kNotFound);
      return -1;
    }
    g_files.read_position = 0;
    return kInputFd;
  };
  calls.create_new = [](const char*, unsigned) {
    g_files.created = true;
    g_files.written.clear();
    return kOutputFd;
  };
  calls.read = [](int, void* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::size_t count = std::min({size, g_files.read_chunk, g_files.astorb.size() - g_files.read_position});
    std::memcpy(buffer, g_files.astorb.data() + g_files.read_position, count);
    g_files.read_position += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  calls.write = [](int, const void* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::size_t count = std::min(size, kMostBytesPerWrite);
    g_files.written.append(static_cast<const char*>(buffer), count);
    return static_cast<std::ptrdiff_t>(count);
  };
  calls.sync = [](int) { return 0; };
  calls.still_names = [](int, const char*) { return 0; };
  calls.close = [](int) { return 0; };
  calls.rename = [](const char*, const char*) {
    g_files.renamed = true;
    return 0;
  };
  calls.remove = [](const char*) { return 0; };
  calls.check_replaceable = [](const char*) { return 0; };
  return calls;
}

class StatusLog final : public RunFrontEnd {
 public:
  void ClearStatusLog() override { lines.clear(); }
  void AppendStatusLine(const std::string& line) override { lines.push_back(line); }
  void ReportProgress(const orbcat::RunProgress&) override {}
  void SetBusyCursor(bool) override {}
  bool StopRequested() override { return false; }
  std::vector<std::string> lines;
};

// The folder lock needs a real folder; the files themselves stay in memory. The empty folder is
// removed when the harness exits.
class LockFolder {
 public:
  LockFolder() : path_((std::filesystem::temp_directory_path() / "orbcat-fuzz-XXXXXX").string()) {
#ifdef _WIN32  // no mkdtemp; one replay process at a time uses this name
    path_.resize(path_.size() - 6);
    path_ += std::to_string(_getpid());
    std::error_code error;
    std::filesystem::create_directory(path_, error);
    FUZZ_CHECK(!error);
#else
    FUZZ_CHECK(::mkdtemp(path_.data()) != nullptr);
#endif
  }
  ~LockFolder() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  LockFolder(const LockFolder&) = delete;
  LockFolder& operator=(const LockFolder&) = delete;
  [[nodiscard]] std::string folder() const { return path_ + "/"; }

 private:
  std::string path_;
};
const LockFolder g_lock_folder;

class ByteString final : public orbcat::ByteSource {
 public:
  ByteString(std::string_view text, std::size_t chunk) : text_(text), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, chunk_, text_.size()});
    std::memcpy(buffer, text_.data(), count);
    text_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view text_;
  std::size_t chunk_;
};

// With `keep`, a line longer than the buffer comes back as its first `keep` characters.
void CheckReaderWithTinyBuffer(std::string_view text, std::size_t chunk, const std::vector<std::string>& expected,
                               std::size_t keep = orbcat::AstorbReader::kKeepWholeLines) {
  ByteString source(text, chunk);
  orbcat::AstorbReader reader(source, 16, keep);
  std::size_t index = 0;
  std::string_view line;
  while (reader.Next(line)) {
    FUZZ_CHECK(index < expected.size());
    FUZZ_CHECK(line == expected[index] || (line.size() == keep && expected[index].starts_with(line)));
    ++index;
  }
  FUZZ_CHECK(index == expected.size());
}

// The literal text between the fields of a complete catalogue line, by 0-based position.
struct Separator {
  std::size_t position;
  std::string_view text;
};
constexpr Separator kSeparators[] = {{7, ")"},    {27, "                    "}, {51, " "}, {54, " "},
                                     {57, ".0 "}, {68, "  "}, {78, " "}, {89, " "}, {100, "  "},
                                     {112, "  "}, {123, "  "}, {130, "  "}};

void CheckRecord(std::string_view record, const std::string& line) {
  FUZZ_CHECK(record.size() <= orbcat::kCatalogLineLength);
  FUZZ_CHECK(record.find_first_of("\r\n") == std::string_view::npos);
  FUZZ_CHECK(record == orbcat::ConvertAstorbLine(line));  // the run fed this line, whole, to the conversion
  if (line.size() < orbcat::kCompleteAstorbLineLength) return;
  FUZZ_CHECK(record.size() == orbcat::kCatalogLineLength);
  for (const Separator& separator : kSeparators) FUZZ_CHECK(record.substr(separator.position, separator.text.size()) == separator.text);
}

bool IsSelected(std::size_t line_number, orbcat::SelectionMode mode, int start, int end) {
  switch (mode) {
    case orbcat::SelectionMode::kAll: return true;
    case orbcat::SelectionMode::kFirst9999: return line_number <= 9999;
    case orbcat::SelectionMode::kRange: return static_cast<long>(line_number) >= start && static_cast<long>(line_number) <= end;
  }
  return false;
}

void CheckCatalog(const std::vector<std::string>& lines, orbcat::SelectionMode mode, int start, int end) {
  std::string_view catalog = g_files.written;
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    if (!IsSelected(number, mode, start, end)) continue;
    const std::size_t line_end = catalog.find("\r\n");
    FUZZ_CHECK(line_end != std::string_view::npos);
    CheckRecord(catalog.substr(0, line_end), lines[number - 1]);
    catalog.remove_prefix(line_end + 2);
  }
  FUZZ_CHECK(catalog.empty());  // no record beyond the selected lines
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto mode = static_cast<orbcat::SelectionMode>(data[0] % 3);
  const int start = static_cast<std::int8_t>(data[1]);
  const int end = static_cast<std::int8_t>(data[2]);
  const std::string_view astorb(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t chunk = 1 + size % 61;

  const std::vector<std::string> lines = ReferenceLines(astorb);
  CheckReaderWithTinyBuffer(astorb, chunk, lines);
  CheckReaderWithTinyBuffer(astorb, chunk, lines, 20);

  g_files = MemoryFiles{astorb, 0, chunk, {}, false, false};
  const orbcat::OsCalls memory_os = MemoryOs();
  const orbcat::ScopedOsCalls use(memory_os);
  orbcat::RunOptions options;
  options.mode = mode;
  options.range_start_text = std::to_string(start);
  options.range_end_text = std::to_string(end);
  options.conversion_only = true;
  StatusLog log;
  const orbcat::RangeCheck range = orbcat::CheckRange(options);
  const bool refused = mode == orbcat::SelectionMode::kRange && (end < start || start < 1);
  FUZZ_CHECK(range.range.has_value() == !refused);
  if (refused) return 0;
  const orbcat::RunResult result =
      orbcat::ExecuteRun(options, *range, orbcat::PathsInFolder(g_lock_folder.folder()), {}, {}, log);
  FUZZ_CHECK(result.outcome == orbcat::RunOutcome::kFinished);
  FUZZ_CHECK(g_files.created && g_files.renamed);
  FUZZ_CHECK((log.lines == std::vector<std::string>{"Converting astorb.dat", "astorb.dat converted", "Finished"}));
  CheckCatalog(lines, mode, start, end);
  return 0;
}
