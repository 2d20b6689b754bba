// The real orbcat-cli executable under faults that happen to real users: killed or interrupted
// in the middle of a large conversion or of a download, a full disk, a read-only folder, a
// second run in the same folder, an astorb.dat that cannot be deleted. Every case starts from a
// folder holding an old astorb.dat and an old asteroid.cat and checks that both are byte for
// byte as they were unless the run completed, the exact text and exit code, and that once a
// normal run has followed nothing but the two files is left in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

#include "child_process.h"
#include "download_test_support.h"
#include "record_format.h"
#include "scratch_mounts.h"
#include "os_calls.h"
#include "test_support.h"

namespace orbcat::testing {
namespace {

const std::string kCli = ORBCAT_CLI_PATH;

// The size of the full published file, give or take: large enough that a signal sent once the
// new catalogue has started to grow always lands in the middle of the conversion.
constexpr int kFullFileRecords = 1500000;
constexpr std::uint64_t kGrownEnough = std::uint64_t{1} << 20;  // the first buffer has been written

const std::string kOldCatalog = kCeresCatalogLine + "\r\n";
const std::vector<std::string> kOnlyTheTwoFiles{"asteroid.cat", "astorb.dat"};
const std::string kConvertingLine = "Converting astorb.dat\n";
const std::string kCompleteRunLines = "Converting astorb.dat\nastorb.dat converted\nFinished\n";

// A piece of a generated file: the line of astorb.dat, or of the catalogue made from it, for a
// line number, with its line end.
using Piece = std::function<std::string(int)>;
std::string AstorbPiece(int number) { return NumberedRecord(number) + "\n"; }
std::string CatalogPiece(int number) { return ConvertAstorbLine(NumberedRecord(number)) + "\r\n"; }

// Whether the file holds exactly pieces 1..count; says where it differs if not.
::testing::AssertionResult HoldsGenerated(const std::string& path, int count, const Piece& piece) {
  std::ifstream in(path, std::ios::binary);
  std::string read;
  for (int number = 1; number <= count; ++number) {
    const std::string expected = piece(number);
    read.resize(expected.size());
    if (!in.read(read.data(), static_cast<std::streamsize>(read.size())) || read != expected) {
      return ::testing::AssertionFailure() << path << " differs at piece " << number;
    }
  }
  if (in.peek() != std::char_traits<char>::eof()) return ::testing::AssertionFailure() << path << " is longer";
  return ::testing::AssertionSuccess();
}

std::vector<std::string> In(const std::string& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--folder", folder});
  return arguments;
}

// A normal run after the faulty one: it must succeed and leave only the two files behind.
template <typename Folder>
void ExpectFollowingRunLeavesOnlyTheTwoFiles(const Folder& folder) {
  const ChildResult result = RunProgram(kCli, In(folder.folder(), {"--convert-only", "--range", "1", "10"}));
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 10 * kCatalogRecordLength);
  EXPECT_EQ(folder.Names(), kOnlyTheTwoFiles);
}

// The names of the two files and, when given, of one more, sorted as Names() gives them.
std::vector<std::string> TheTwoFilesAnd(const std::string& another) {
  std::vector<std::string> names = kOnlyTheTwoFiles;
  if (!another.empty()) names.push_back(another);
  std::sort(names.begin(), names.end());
  return names;
}

class FullFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteNumberedRecords(folder.file("astorb.dat"), kFullFileRecords);
    WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  }
  void ExpectAstorbUntouched() const {
    EXPECT_TRUE(HoldsGenerated(folder.file("astorb.dat"), kFullFileRecords, AstorbPiece));
  }

  TempFolder folder;
  const std::vector<std::string> convert_all = In(folder.folder(), {"--convert-only", "--all"});
};

struct SignalCase {
  const char* name;
  int signal_number;
  bool exits;  // the program ends by itself; otherwise the signal ends it
  int code;    // exit code or signal number
  std::string err;
  bool leaves_temporary_file;
};

void PrintTo(const SignalCase& test_case, std::ostream* out) { *out << test_case.name; }

class InterruptedConversionTest : public FullFileTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(InterruptedConversionTest, LeavesTheOldFilesAsTheyWere) {
  const SignalCase& test_case = GetParam();
  ChildProcess run(kCli, convert_all);
  const std::string temporary = run.WaitForTemporaryFile(folder.folder(), "asteroid.cat", kGrownEnough);
  ASSERT_FALSE(temporary.empty()) << "the conversion ended before the new catalogue grew";
  run.Signal(test_case.signal_number);
  const ChildResult result = run.Wait();
  EXPECT_EQ(result.exited, test_case.exits);
  EXPECT_EQ(result.code, test_case.code);
  EXPECT_EQ(result.out, kConvertingLine);
  EXPECT_EQ(result.err, test_case.err);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  ExpectAstorbUntouched();
  EXPECT_EQ(folder.Names(), TheTwoFilesAnd(test_case.leaves_temporary_file ? FileNameOf(temporary) : ""));
  ExpectFollowingRunLeavesOnlyTheTwoFiles(folder);
}

const std::string kInterruptedMessage = "Interrupted: astorb.dat and asteroid.cat were left as they were.\n";

const auto kSignalCases =
    ::testing::Values(SignalCase{"KilledOutright", SIGKILL, false, SIGKILL, "", true},
                      SignalCase{"CtrlC", SIGINT, true, 130, kInterruptedMessage, false},
                      SignalCase{"PoliteKill", SIGTERM, true, 130, kInterruptedMessage, false});

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedConversionTest, kSignalCases,
                         [](const auto& info) { return std::string(info.param.name); });

// The same signals in the middle of a download from the loopback server's throttled path: its
// first burst fills the downloader's buffer, so astorb.dat.part grows at once, and the rest
// trickles in for seconds after.
constexpr int kOldAstorbRecords = 20;
constexpr std::uint64_t kDownloadGrownEnough = std::uint64_t{1} << 19;  // the first buffer has been written
const std::string kDownloadingLines = "Connecting FTP site\nDownloading astorb.dat\n";

class InterruptedDownloadTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedDownloadTest, LeavesTheOldFilesAsTheyWere) {
  const SignalCase& test_case = GetParam();
  const TempFolder folder;
  WriteNumberedRecords(folder.file("astorb.dat"), kOldAstorbRecords);
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  const std::string url = download_testing::HttpTestServer::Get().Url("/throttled");
  ChildProcess run(kCli, In(folder.folder(), {"--all", "--source", "publisher", "--publisher-url", url}));
  const std::string temporary = run.WaitForTemporaryFile(folder.folder(), "astorb.dat", kDownloadGrownEnough);
  ASSERT_FALSE(temporary.empty()) << "the download ended before its temporary file grew: " << run.Wait().err;
  run.Signal(test_case.signal_number);
  const ChildResult result = run.Wait();
  EXPECT_EQ(result.exited, test_case.exits);
  EXPECT_EQ(result.code, test_case.code);
  EXPECT_EQ(result.out, kDownloadingLines);
  EXPECT_EQ(result.err, test_case.err);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  EXPECT_TRUE(HoldsGenerated(folder.file("astorb.dat"), kOldAstorbRecords, AstorbPiece));
  EXPECT_EQ(folder.Names(), TheTwoFilesAnd(test_case.leaves_temporary_file ? FileNameOf(temporary) : ""));
  ExpectFollowingRunLeavesOnlyTheTwoFiles(folder);  // a conversion only: it does not download
  EXPECT_TRUE(HoldsGenerated(folder.file("astorb.dat"), kOldAstorbRecords, AstorbPiece));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedDownloadTest, kSignalCases,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullFileTest, SecondRunInTheSameFolderIsRefusedAndTheFirstCompletes) {
  ChildProcess first(kCli, convert_all);
  ASSERT_FALSE(first.WaitForTemporaryFile(folder.folder(), "asteroid.cat", kGrownEnough).empty())
      << "the first run ended before the second could start";
  const ChildResult second = RunProgram(kCli, convert_all);
  EXPECT_EQ(second.code, 3);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "Another run is already working in this folder.\n");
  const ChildResult first_result = first.Wait();
  EXPECT_TRUE(first_result.exited);
  EXPECT_EQ(first_result.code, 0) << first_result.err;
  EXPECT_EQ(first_result.out, kCompleteRunLines);
  EXPECT_EQ(first_result.err, "");
  EXPECT_TRUE(HoldsGenerated(folder.file("asteroid.cat"), kFullFileRecords, CatalogPiece));
  ExpectAstorbUntouched();
  EXPECT_EQ(folder.Names(), kOnlyTheTwoFiles);
}

// Faults of the folder itself, on a small tmpfs of the test's own.
enum class Condition { kAsMounted, kReadOnly, kAstorbCannotBeRemoved };

struct FolderFaultCase {
  const char* name;
  const char* tmpfs_size;
  Condition condition;
  std::vector<std::string> arguments;
  int code;
  std::string out;
  std::string err;
  bool catalog_replaced;
};

void PrintTo(const FolderFaultCase& test_case, std::ostream* out) { *out << test_case.name; }

class FolderFaultTest : public ::testing::TestWithParam<FolderFaultCase> {};

// The expected text with "{folder}" replaced by the folder the case ran in.
std::string WithFolder(std::string text, const std::string& folder) {
  if (const std::size_t at = text.find("{folder}"); at != std::string::npos) text.replace(at, 8, folder);
  return text;
}

constexpr int kSmallFileRecords = 1000;  // about 268 kB in, 138 kB out

TEST_P(FolderFaultTest, FailsWithItsTextOrFinishes) {
  const FolderFaultCase& test_case = GetParam();
  const TmpfsFolder folder(test_case.tmpfs_size);
  if (!folder.mounted()) {
    GTEST_SKIP() << folder.skip_reason();
  }
  WriteNumberedRecords(folder.file("astorb.dat"), kSmallFileRecords);
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  if (test_case.condition == Condition::kReadOnly) {
    ASSERT_TRUE(folder.Remount(true));
  }
  std::optional<PinnedFile> pinned_astorb;
  if (test_case.condition == Condition::kAstorbCannotBeRemoved) {
    ASSERT_TRUE(pinned_astorb.emplace(folder.file("astorb.dat")).pinned());
  }

  const ChildResult result = RunProgram(kCli, In(folder.folder(), test_case.arguments));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.code, test_case.code);
  EXPECT_EQ(result.out, test_case.out);
  EXPECT_EQ(result.err, WithFolder(test_case.err, folder.file("")));
  if (test_case.catalog_replaced) {
    EXPECT_TRUE(HoldsGenerated(folder.file("asteroid.cat"), kSmallFileRecords, CatalogPiece));
  } else {
    EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  }
  EXPECT_TRUE(HoldsGenerated(folder.file("astorb.dat"), kSmallFileRecords, AstorbPiece));
  EXPECT_EQ(folder.Names(), kOnlyTheTwoFiles);

  pinned_astorb.reset();
  ASSERT_TRUE(folder.Remount(false));
  ExpectFollowingRunLeavesOnlyTheTwoFiles(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, FolderFaultTest,
    ::testing::Values(FolderFaultCase{"DiskFull", "350k", Condition::kAsMounted, {"--convert-only", "--all"}, 3,
                                      kConvertingLine, "Disk full.\n", false},
                      FolderFaultCase{"ReadOnlyFolder", "2m", Condition::kReadOnly, {"--convert-only", "--all"}, 3,
                                      kConvertingLine, "File access denied.\norbcat-cli: {folder}asteroid.cat: read-only\n", false},
                      // A failed deletion afterwards is not reported: the run finishes as usual.
                      FolderFaultCase{"AstorbCannotBeDeleted", "2m", Condition::kAstorbCannotBeRemoved,
                                      {"--convert-only", "--all", "--delete-after"}, 0, kCompleteRunLines, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that is not there: a clear error, and the real folder beside it is not touched.
struct FolderArgumentCase {
  const char* name;
  std::string folder_argument;  // relative to the test's folder; "" for no value at all
  std::string err;              // "DIR" stands for the folder argument
};

void PrintTo(const FolderArgumentCase& test_case, std::ostream* out) { *out << test_case.name; }

class FolderArgumentTest : public ::testing::TestWithParam<FolderArgumentCase> {};

TEST_P(FolderArgumentTest, IsABadArgumentThatSaysWhich) {
  const FolderArgumentCase& test_case = GetParam();
  const TempFolder folder;
  WriteFile(folder.file("astorb.dat"), AstorbPiece(1));
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  std::vector<std::string> arguments{"--convert-only", "--folder"};
  std::string err = test_case.err;
  if (!test_case.folder_argument.empty()) {
    arguments.push_back(folder.file(test_case.folder_argument));
    err.replace(err.find("DIR"), 3, arguments.back());
  }
  const ChildResult result = RunProgram(kCli, arguments);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(0, err.size()), err);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  EXPECT_EQ(folder.Names(), kOnlyTheTwoFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderArgumentTest,
    ::testing::Values(FolderArgumentCase{"FolderDoesNotExist", "missing", "Folder not found: DIR.\n"},
                      FolderArgumentCase{"FolderIsAFile", "astorb.dat", "Folder not found: DIR.\n"},
                      FolderArgumentCase{"FolderWithoutValue", "", "orbcat-cli: option --folder needs a value\n\nUsage:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbcat::testing
