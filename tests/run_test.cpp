// The run end to end on real files: status log, selection, the catalogue written, and every
// failure leaving the old catalogue exactly as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

#include "folder_lock.h"
#include "os_calls.h"
#include "record_format.h"
#include "recording_front_end.h"
#include "run.h"
#include "run_error.h"
#ifdef __linux__
#include "scratch_mounts.h"
#endif
#include "test_support.h"

namespace orbcat {
namespace {

using testing::NumberedRecords;
using testing::ReadFile;
using testing::RecordingFrontEnd;
using testing::TempFolder;
using testing::WriteFile;

// The old catalogue is written before each failing run and compared byte for byte afterwards. Its
// CR LF ending means that any rewrite of the file would show as a mismatch.
const std::string kOldCatalog = "old catalogue, must survive\r\n";

// This is the default downloader for conversion-only runs. Any call records a test failure and
// returns an empty result, so a run that downloads when it should not is caught.
DownloadResult NoDownloadExpected(const std::string&, const std::string&, RunFrontEnd&) {
  ADD_FAILURE() << "the run downloaded although conversion only was on";
  return {};
}

class RunTest : public ::testing::Test {
 protected:
  // Checks the range as the window and the command line do, then runs; a refused range runs
  // nothing and gives nullopt.
  std::optional<RunResult> RunIfAccepted(const RunOptions& options, const Downloader& download = NoDownloadExpected) {
    // CheckRange is the same check the window and the command line use. A refused range tests
    // false; dereferencing an accepted one gives the range that ExecuteRun works on.
    const RangeCheck range = CheckRange(options);
    if (!range) return std::nullopt;
    // The paths point at files in the test's temporary folder. The source addresses are fixed, so
    // the download tests can check the URLs built from the mirror host "mirror".
    return ExecuteRun(options, *range, PathsInFolder(folder.folder()),
                      SourceAddresses{"https://pub.example/a.gz", "mirror"}, download, front_end);
  }
  RunResult Run(const RunOptions& options, const Downloader& download = NoDownloadExpected) {
    std::optional<RunResult> result = RunIfAccepted(options, download);
    // A refused range records a failure here, but a default RunResult is still returned so that
    // the caller's own checks still run.
    EXPECT_TRUE(result) << "range refused";
    return result.value_or(RunResult{});
  }
  RunOutcome OutcomeOf(const RunOptions& options, const Downloader& download = NoDownloadExpected) {
    return Run(options, download).outcome;
  }
  // Runs and returns the error text, or "(no error)".
  std::string RunFailing(const RunOptions& options, const Downloader& download = NoDownloadExpected) {
    // A run can fail in two ways: by throwing RunError, or by returning an outcome other than
    // kFinished together with its message. Both become the returned text. A finished run gives
    // "(no error)", so an expected failure that did not happen shows up as a text mismatch.
    try {
      const RunResult result = Run(options, download);
      if (result.outcome != RunOutcome::kFinished) return result.message;
    } catch (const RunError& error) {
      return error.what();
    }
    return "(no error)";
  }
  // Builds a run that converts the astorb.dat already in the folder. The range text defaults to 1
  // to 500 for every mode. The selection cases show that kFirst9999 with 1 to 500 still writes
  // 9999 records, so that mode does not narrow to the range text.
  static RunOptions ConvertOnly(SelectionMode mode, std::string start = "1", std::string end = "500") {
    RunOptions options;
    options.mode = mode;
    options.range_start_text = std::move(start);
    options.range_end_text = std::move(end);
    options.conversion_only = true;
    return options;
  }
  [[nodiscard]] std::string Catalog() const { return ReadFile(folder.file("asteroid.cat")); }
  // Checks the rule for every failure: the old catalogue and astorb.dat are unchanged, and no
  // other file, such as a temporary one, is left in the folder.
  void ExpectOldFilesAndNothingElse(const std::string& astorb) const {
    EXPECT_EQ(Catalog(), kOldCatalog);
    EXPECT_EQ(ReadFile(folder.file("astorb.dat")), astorb);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
  }

  // Each test gets a fresh folder and a front end that records every event, status line and cursor
  // change.
  TempFolder folder;
  RecordingFrontEnd front_end;
};

TEST_F(RunTest, ConversionOnlyWritesTheStatusLogAndTheCatalogue) {
  // The input holds two real records. The events run from busy and clear, through the two
  // conversion lines, to Finished. The catalogue holds one converted line per record, each ending
  // in CR LF.
  WriteFile(folder.file("astorb.dat"), testing::kCeresRecord + "\r\n" + testing::kHertzsprungRecord + "\r\n");
  EXPECT_EQ(OutcomeOf(ConvertOnly(SelectionMode::kAll)), RunOutcome::kFinished);
  EXPECT_EQ(front_end.events, (std::vector<std::string>{"busy", "clear", "line:Converting astorb.dat",
                                                        "line:astorb.dat converted", "line:Finished"}));
  EXPECT_TRUE(front_end.busy_cursor);  // stays busy until the window closes
  EXPECT_EQ(Catalog(), testing::kCeresCatalogLine + "\r\n" + ConvertAstorbLine(testing::kHertzsprungRecord) + "\r\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

// One selection scenario: how many numbered records the input holds, which mode and range text to
// use, how many catalogue records must come out, and the number of the first one.
struct SelectionCase {
  const char* name;
  SelectionMode mode;
  const char* start;
  const char* end;
  int lines_in_file;
  int first_record;  // 0: none
  int records;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SelectionCase& test_case, std::ostream* out) { *out << test_case.name; }

class SelectionTest : public RunTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, WritesTheSelectedLines) {
  const SelectionCase& test_case = GetParam();
  WriteFile(folder.file("astorb.dat"), NumberedRecords(test_case.lines_in_file));
  EXPECT_EQ(OutcomeOf(ConvertOnly(test_case.mode, test_case.start, test_case.end)), RunOutcome::kFinished);
  const std::string catalog = Catalog();
  // The catalogue must be exactly records times the fixed record length. The ASSERT stops the test
  // before substr runs on an empty catalogue.
  ASSERT_EQ(catalog.size(), static_cast<std::size_t>(test_case.records) * kCatalogRecordLength);
  if (test_case.records > 0) {
    const std::string first_number = std::to_string(test_case.first_record);
    // The record number is right-aligned to end just before a ')' at offset 7. For "20", substr(5,
    // 3) must be "20)"; for "600", substr(4, 4) must be "600)".
    EXPECT_EQ(catalog.substr(7 - first_number.size(), first_number.size() + 1), first_number + ")");
  }
  EXPECT_EQ(front_end.status_log.back(), "Finished");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionTest,
    ::testing::Values(SelectionCase{"AllLines", SelectionMode::kAll, "1", "500", 10050, 1, 10050},
                      SelectionCase{"FirstNineThousandNineHundredNinetyNine", SelectionMode::kFirst9999, "1", "500",
                                    10050, 1, 9999},
                      SelectionCase{"FirstOfAShortFile", SelectionMode::kFirst9999, "1", "500", 30, 1, 30},
                      SelectionCase{"RangeOneToFiveHundred", SelectionMode::kRange, "1", "500", 600, 1, 500},
                      SelectionCase{"RangeInTheMiddle", SelectionMode::kRange, "20", "29", 600, 20, 10},
                      SelectionCase{"RangeOfOneLine", SelectionMode::kRange, "600", "600", 600, 600, 1},
                      SelectionCase{"RangeRunningPastTheEnd", SelectionMode::kRange, "590", "700", 600, 590, 11},
                      SelectionCase{"RangeBeyondTheEndGivesEmptyCatalog", SelectionMode::kRange, "601", "700", 600, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// 1379862 is 9999 times 138, the size the first 9999 records must come to. The input lines here
// end in CR LF.
TEST_F(RunTest, NineThousandNineHundredNinetyNineRecordsMakeTheKnownSize) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(9999, "\r\n"));
  Run(ConvertOnly(SelectionMode::kFirst9999));
  EXPECT_EQ(Catalog().size(), 1379862u);
}

// Counts the bytes read through the OS seam, to show that reading stops early.
std::uint64_t g_bytes_read = 0;
// Reads through the real OS table and adds each positive count to g_bytes_read. End of file (0)
// and errors (-1) add nothing.
std::ptrdiff_t CountingRead(int fd, void* buffer, std::size_t size) {
  const std::ptrdiff_t got = RealOsCalls().read(fd, buffer, size);
  if (got > 0) g_bytes_read += static_cast<std::uint64_t>(got);
  return got;
}

// The input has 20000 lines, and only the first 9999 or the first 500 are selected. The bound
// allows about half the file plus 1 MiB for buffered read-ahead, so reading on to the end would
// fail it.
TEST_F(RunTest, ReadingStopsAfterTheLastSelectedLine) {
  const std::string astorb = NumberedRecords(20000);
  WriteFile(folder.file("astorb.dat"), astorb);
  OsCalls counting = RealOsCalls();
  counting.read = CountingRead;
  // The counting table stands in for the OS calls until this object leaves scope, which covers
  // both runs.
  const ScopedOsCalls use(counting);
  for (const auto& options : {ConvertOnly(SelectionMode::kFirst9999), ConvertOnly(SelectionMode::kRange, "1", "500")}) {
    // The counter is reset for each option, so each run is measured on its own.
    g_bytes_read = 0;
    Run(options);
    EXPECT_LT(g_bytes_read, astorb.size() / 2 + (std::size_t{1} << 20));
  }
}

// An end before the start (10 to 5) and a start of 0 are both refused by CheckRange. ExecuteRun
// never runs, so there is no front end event and no new file.
TEST_F(RunTest, RefusedRangeDoesNothingAtAll) {
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  for (const auto& options : {ConvertOnly(SelectionMode::kRange, "10", "5"), ConvertOnly(SelectionMode::kRange, "0", "5")}) {
    EXPECT_FALSE(RunIfAccepted(options));
  }
  EXPECT_TRUE(front_end.events.empty());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"asteroid.cat"});
}

// Text that is not a whole number, including empty text, fails with the text quoted. This happens
// before the front end sees any event, and the old catalogue stays.
TEST_F(RunTest, InvalidRangeTextFailsBeforeAnythingHappens) {
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kRange, "1", "5.")), "'5.' is not a valid integer value");
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kRange, "", "")), "'' is not a valid integer value");
  EXPECT_TRUE(front_end.events.empty());
  EXPECT_EQ(Catalog(), kOldCatalog);
}

// Without astorb.dat, the run fails after logging only its first status line. It turns the busy
// cursor back off and creates nothing.
TEST_F(RunTest, MissingInputIsFileNotFoundAndKeepsTheCatalog) {
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kAll)), "File not found");
  EXPECT_EQ(front_end.status_log, std::vector<std::string>{"Converting astorb.dat"});
  EXPECT_FALSE(front_end.busy_cursor);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"asteroid.cat"});
  EXPECT_EQ(Catalog(), kOldCatalog);
}

// The catalogue is made read-only, so replacing it fails with "File access denied", and both files
// must stay as they were.
TEST_F(RunTest, ReadOnlyCatalogIsNotReplaced) {
  const std::string astorb = NumberedRecords(5);
  WriteFile(folder.file("astorb.dat"), astorb);
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  ::chmod(folder.file("asteroid.cat").c_str(), 0444);
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kAll)), "File access denied");
  ExpectOldFilesAndNothingElse(astorb);
}

// An OS table whose chosen call fails with a chosen error from its n-th use on.
struct Fault {
  // The fields are the call to fail, the first use of that call that fails (counting from 1), and
  // the error number set as the last OS error.
  enum Call { kCreate, kRead, kWrite, kSync, kRename } call;
  int from_use;
  int error;
};
// These globals are shared with the lambdas in FaultyOs, which capture nothing. Each test sets
// g_fault and resets g_uses before installing the table.
Fault g_fault;
int g_uses = 0;
bool Failing(Fault::Call call) {
  // g_uses counts only uses of the chosen call, because other calls return before the increment.
  // With {kWrite, 2, ...}, the first write makes g_uses 1 and passes, the second makes it 2 and
  // fails, and every later write fails too.
  if (g_fault.call != call || ++g_uses < g_fault.from_use) return false;
  SetLastOsError(g_fault.error);
  return true;
}
OsCalls FaultyOs() {
  OsCalls calls = RealOsCalls();
  // Each call asks Failing first. On a fault it returns -1 with the error already set; otherwise
  // it forwards to the real OS call.
  calls.create_new = [](const char* path, unsigned mode) { return Failing(Fault::kCreate) ? -1 : RealOsCalls().create_new(path, mode); };
  calls.read = [](int fd, void* b, std::size_t n) -> std::ptrdiff_t { return Failing(Fault::kRead) ? -1 : RealOsCalls().read(fd, b, n); };
  calls.write = [](int fd, const void* b, std::size_t n) -> std::ptrdiff_t { return Failing(Fault::kWrite) ? -1 : RealOsCalls().write(fd, b, n); };
  calls.sync = [](int fd) { return Failing(Fault::kSync) ? -1 : RealOsCalls().sync(fd); };
  calls.rename = [](const char* a, const char* b) { return Failing(Fault::kRename) ? -1 : RealOsCalls().rename(a, b); };
  return calls;
}

// A fault case: the injected fault, the text the run must fail with, and the last status line,
// which shows how far the run got.
struct FaultCase {
  const char* name;
  Fault fault;
  const char* text;
  const char* last_status_line;
};

void PrintTo(const FaultCase& test_case, std::ostream* out) { *out << test_case.name; }

class FileFaultTest : public RunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileFaultTest, FailsWithItsTextAndLeavesTheOldFiles) {
  const std::string astorb = NumberedRecords(20000);  // several buffers in and out
  WriteFile(folder.file("astorb.dat"), astorb);
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  g_fault = GetParam().fault;
  g_uses = 0;
  const OsCalls faulty = FaultyOs();
  const ScopedOsCalls use(faulty);
  // Create, read and write faults end while "Converting astorb.dat" is the last line. Sync and
  // rename faults come after "astorb.dat converted". In every case the old catalogue must still be
  // in place and no temporary file left.
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kAll)), GetParam().text);
  EXPECT_EQ(front_end.status_log.back(), GetParam().last_status_line);
  EXPECT_FALSE(front_end.busy_cursor);
  ExpectOldFilesAndNothingElse(astorb);
}

// The error numbers are the platform's: errno on POSIX, Windows' own on Windows, where 2 to 5
// are the table's numbers, 112 and 39 mean a full disk, and any other shows as it is.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultTest,
    ::testing::Values(FaultCase{"FolderNotWritable", {Fault::kCreate, 1, 5}, "File access denied", "Converting astorb.dat"},
                      FaultCase{"PathNotFound", {Fault::kCreate, 1, 3}, "Invalid filename", "Converting astorb.dat"},
                      FaultCase{"TooManyOpenFiles", {Fault::kCreate, 1, 4}, "Too many open files", "Converting astorb.dat"},
                      FaultCase{"DiskFullPartWay", {Fault::kWrite, 2, 112}, "Disk full", "Converting astorb.dat"},
                      FaultCase{"HandleDiskFull", {Fault::kWrite, 1, 39}, "Disk full", "Converting astorb.dat"},
                      FaultCase{"ReadErrorPartWay", {Fault::kRead, 3, 23}, "I/O error 23", "Converting astorb.dat"},
                      FaultCase{"FlushToDiskFails", {Fault::kSync, 1, 1117}, "I/O error 1117", "astorb.dat converted"},
                      FaultCase{"ReplacingAHeldFile", {Fault::kRename, 1, 32}, "I/O error 32", "astorb.dat converted"},
                      FaultCase{"ReplacingFails", {Fault::kRename, 1, 5}, "File access denied", "astorb.dat converted"}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// On POSIX, ENOSPC and EDQUOT both become "Disk full" and EACCES becomes "File access denied". EIO
// appears by its number, as "I/O error 5". The read fault starts on the third read, after two
// reads have succeeded.
INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultTest,
    ::testing::Values(FaultCase{"FolderNotWritable", {Fault::kCreate, 1, EACCES}, "File access denied", "Converting astorb.dat"},
                      FaultCase{"DiskFullPartWay", {Fault::kWrite, 2, ENOSPC}, "Disk full", "Converting astorb.dat"},
                      FaultCase{"QuotaExceeded", {Fault::kWrite, 1, EDQUOT}, "Disk full", "Converting astorb.dat"},
                      FaultCase{"ReadErrorPartWay", {Fault::kRead, 3, EIO}, "I/O error 5", "Converting astorb.dat"},
                      FaultCase{"FlushToDiskFails", {Fault::kSync, 1, EIO}, "I/O error 5", "astorb.dat converted"},
                      FaultCase{"ReplacingFails", {Fault::kRename, 1, EACCES}, "File access denied", "astorb.dat converted"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(RunTest, StopRequestAbortsAndLeavesTheOldFiles) {
  // 40000 records leave work to do after the first progress report. The front end asks for a stop
  // as soon as any report is recorded, and the run must fail with kInterruptedText.
  const std::string astorb = NumberedRecords(40000);
  WriteFile(folder.file("astorb.dat"), astorb);
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  front_end.stop_when = [](const RecordingFrontEnd& seen) { return !seen.reports.empty(); };
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kAll)), kInterruptedText);
  ExpectOldFilesAndNothingElse(astorb);
}

// Leftover .part files for both the catalogue and the input must be gone after a successful run.
TEST_F(RunTest, LeftoverTemporaryFilesAreRemoved) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  WriteFile(folder.file("asteroid.cat.part"), "left by a killed run");
  WriteFile(folder.file("astorb.dat.part"), "left by a killed download");
  Run(ConvertOnly(SelectionMode::kAll));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

TEST_F(RunTest, SecondRunInTheSameFolderIsRefused) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  // Holding the folder's lock here acts as another run in progress. The run is refused with
  // kFolderBusyText, and the catalogue stays.
  const FolderLock first_run(folder.folder());
  EXPECT_EQ(RunFailing(ConvertOnly(SelectionMode::kAll)), kFolderBusyText);
  EXPECT_EQ(Catalog(), kOldCatalog);
}

// delete_afterwards applies to conversion-only runs too, so only the new catalogue remains.
TEST_F(RunTest, DeleteAfterwardsRemovesAstorbEvenWithConversionOnly) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  RunOptions options = ConvertOnly(SelectionMode::kAll);
  options.delete_afterwards = true;
  EXPECT_EQ(OutcomeOf(options), RunOutcome::kFinished);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"asteroid.cat"});
}

TEST_F(RunTest, FailedDeletionIsNotReported) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  OsCalls calls = RealOsCalls();
  // Only removing astorb.dat fails, with access denied; every other removal goes through. The run
  // must still finish with "Finished" as its last line.
  calls.remove = [](const char* path) { return std::string(path).ends_with("astorb.dat") ? (SetLastOsError(os_error::kAccessDenied), -1) : RealOsCalls().remove(path); };
  const ScopedOsCalls use(calls);
  RunOptions options = ConvertOnly(SelectionMode::kAll);
  options.delete_afterwards = true;
  EXPECT_EQ(OutcomeOf(options), RunOutcome::kFinished);
  EXPECT_EQ(front_end.status_log.back(), "Finished");
}

TEST_F(RunTest, DownloadThenConvert) {
  RunOptions options = ConvertOnly(SelectionMode::kFirst9999);
  options.conversion_only = false;
  std::string fetched_url;
  // Records the URL it was asked for, writes four records to the given destination and reports
  // success.
  const auto download = [&](const std::string& url, const std::string& destination, RunFrontEnd&) {
    fetched_url = url;
    WriteFile(destination, NumberedRecords(4));
    return DownloadResult::Done();
  };
  EXPECT_EQ(OutcomeOf(options, download), RunOutcome::kFinished);
  // kFirst9999 downloads /public/astorb_9999.txt from the mirror host in the source addresses,
  // "mirror".
  EXPECT_EQ(fetched_url, "http://mirror/public/astorb_9999.txt");
  EXPECT_EQ(front_end.status_log, (std::vector<std::string>{"Connecting FTP site", "Downloading astorb.dat",
                                                             "Downloading completed", "Converting astorb.dat",
                                                             "astorb.dat converted", "Finished"}));
  EXPECT_EQ(Catalog().size(), 4 * kCatalogRecordLength);
}

TEST_F(RunTest, FailedDownloadShowsTheMessageClosesAndConvertsNothing) {
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  WriteFile(folder.file("astorb.dat"), "old astorb\n");
  RunOptions options = ConvertOnly(SelectionMode::kAll);
  options.conversion_only = false;
  const auto download = [](const std::string&, const std::string&, RunFrontEnd&) {
    // A failed download must come back as a kDownloadFailed result carrying the cause and reason,
    // not as an exception.
    return DownloadResult::Failed(DownloadCause::kHttpStatus, "HTTP 404");
  };
  const RunResult result = Run(options, download);
  EXPECT_EQ(result.outcome, RunOutcome::kDownloadFailed);
  EXPECT_EQ(result.download_failure.cause, DownloadCause::kHttpStatus);
  // The design's first line, unchanged, and the reason on a second line.
  EXPECT_EQ(result.message, "Error downloading file ASTORB.DAT http://mirror/public/astorb.txt\nHTTP 404");
  // The diagnostic holds the bare reason, without the first line of the message.
  EXPECT_EQ(result.diagnostic, "HTTP 404");
  // After the failure the cursor goes back to normal, and no conversion line is logged.
  EXPECT_EQ(front_end.events, (std::vector<std::string>{"busy", "clear", "line:Connecting FTP site",
                                                        "line:Downloading astorb.dat", "normal"}));
  ExpectOldFilesAndNothingElse("old astorb\n");
}

#ifdef __linux__
// A real full disk: a tiny tmpfs that holds the input but not the new catalogue (Linux mounts).
// It is mounted in the test process's own mount namespace, so that a failed assertion leaves no
// mount behind.
TEST_F(RunTest, RealDiskFullKeepsTheOldCatalog) {
  const testing::TmpfsFolder tmpfs("350k");
  // Without root or mount support, the test is skipped with the reason.
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << tmpfs.skip_reason();
  }
  const std::string astorb = NumberedRecords(1000);  // ~268 kB in, ~138 kB out
  // About 268 kB of input plus about 138 kB of new catalogue is more than 350k, so writing the
  // catalogue runs out of space.
  WriteFile(tmpfs.file("astorb.dat"), astorb);
  WriteFile(tmpfs.file("asteroid.cat"), kOldCatalog);
  // Calls ExecuteRun directly, with a default range and no source addresses, for a conversion-only
  // kAll run.
  const RunResult result = ExecuteRun(ConvertOnly(SelectionMode::kAll), LineRange{}, PathsInFolder(tmpfs.folder()),
                                      {}, NoDownloadExpected, front_end);
  // The full disk comes back as the result's message.
  EXPECT_EQ(result.message, "Disk full");
  EXPECT_EQ(ReadFile(tmpfs.file("asteroid.cat")), kOldCatalog);
  EXPECT_EQ(tmpfs.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}
#endif

}  // namespace
}  // namespace orbcat
