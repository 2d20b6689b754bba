// orbcat-cli in-process: what it prints and which exit code each outcome gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "cli_options.h"
#include "cli_run.h"
#include "orbcat_version.h"
#include "record_format.h"
#include "test_support.h"

namespace orbcat::cli {
namespace {

using testing::NumberedRecords;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct CliResult {
  int exit_code;
  std::string out;
  std::string err;
};

CliResult RunCli(std::vector<std::string> arguments, const Downloader& download = {}) {
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, false, nullptr};
  const int code = RunCommandLine(arguments, console, download);
  return {code, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
 protected:
  std::vector<std::string> In(std::vector<std::string> arguments) const {
    arguments.push_back("--folder");
    arguments.push_back(folder.folder());
    return arguments;
  }
  TempFolder folder;
};

TEST_F(CliTest, ConvertsAndPrintsTheStatusLines) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(600));
  const CliResult result = RunCli(In({"--convert-only", "--range", "1", "500"}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "Converting astorb.dat\nastorb.dat converted\nFinished\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 69000u);
}

TEST_F(CliTest, QuietPrintsNothing) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  const CliResult result = RunCli(In({"--convert-only", "--all", "--quiet"}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 3 * kCatalogRecordLength);
}

struct ExitCase {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  std::string err;  // the start of what goes to stderr
};

void PrintTo(const ExitCase& test_case, std::ostream* out) { *out << test_case.name; }

class CliExitTest : public CliTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CliExitTest, ExitsWithItsCodeAndSaysWhy) {
  WriteFile(folder.file("asteroid.cat"), "old\r\n");
  const CliResult result = RunCli(In(GetParam().arguments));
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
  EXPECT_EQ(result.err.substr(0, GetParam().err.size()), GetParam().err) << result.err;
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliExitTest,
    ::testing::Values(
        ExitCase{"UnknownOption", {"--bogus"}, 1, "orbcat-cli: unknown option '--bogus'\n\nUsage:"},
        ExitCase{"RangeNeedsTwoValues", {"--range", "1"}, 1, "orbcat-cli: option --range needs two values"},
        ExitCase{"UnknownSource", {"--source", "ftp"}, 1, "orbcat-cli: unknown source 'ftp'"},
        ExitCase{"RangeAfterAll", {"--convert-only", "--all", "--range", "1", "5"}, 1,
                 "orbcat-cli: options --all and --range cannot be used together (give one of --all, --first, --range)"
                 "\n\nUsage:"},
        ExitCase{"FirstAfterRange", {"--range", "1", "5", "--first"}, 1,
                 "orbcat-cli: options --range and --first cannot be used together (give one of --all, --first, --range)"
                 "\n\nUsage:"},
        ExitCase{"AllAndFirst", {"--first", "--quiet", "--all"}, 1,
                 "orbcat-cli: options --first and --all cannot be used together (give one of --all, --first, --range)"
                 "\n\nUsage:"},
        ExitCase{"EmptyFolder", {"--convert-only", "--folder", ""}, 1,
                 "orbcat-cli: option --folder needs a folder name, not an empty one\n\nUsage:"},
        ExitCase{"MirrorHostWithImpossiblePort", {"--mirror-host", "qor:0"}, 1,
                 "orbcat-cli: --mirror-host 'qor:0' has a port that is not a whole number from 1 to 65535\n\nUsage:"},
        ExitCase{"MirrorHostUnbracketedIPv6", {"--mirror-host", "a:b:c"}, 1,
                 "orbcat-cli: --mirror-host 'a:b:c' is not a host name"},
        ExitCase{"InvalidRangeEndNamedFirst", {"--convert-only", "--range", "a", "b"}, 1,
                 "'b' is not a valid integer value.\n"},
        ExitCase{"RangeEndBeforeStart", {"--convert-only", "--range", "10", "5"}, 1,
                 "orbcat-cli: range refused: the range ends (5) before it starts (10)\n"},
        ExitCase{"RangeStartZero", {"--convert-only", "--range", "0", "5"}, 1,
                 "orbcat-cli: range refused: the first line of the range must be 1 or more, not 0\n"},
        ExitCase{"MissingInput", {"--convert-only"}, 3, "File not found.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed download is exit 2 whatever failed, a local file included (the download step only
// succeeds or fails); the design's message comes first on stderr, the reason after it.
TEST_F(CliTest, FailedDownloadIsExitTwoWithTheReasonAfterTheMessage) {
  const auto disk_full = [](const std::string&, const std::string&, RunFrontEnd&) {
    return DownloadResult::Failed(DownloadCause::kLocalFile, "cannot write astorb.dat: Disk full");
  };
  const CliResult result =
      RunCli(In({"--source", "publisher", "--publisher-url", "https://user:secret@pub.example/a.gz"}), disk_full);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "Error downloading file ASTORB.DAT https://user:***@pub.example/a.gz\n"
            "orbcat-cli: cannot write astorb.dat: Disk full\n");
}

#ifndef _WIN32  // FIFOs in the file system are a POSIX thing
// A FIFO where astorb.dat should be is refused at once (reading it would wait for a writer).
TEST_F(CliTest, FifoInPlaceOfAstorbIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(folder.file("astorb.dat").c_str(), 0644), 0);
  const CliResult result = RunCli(In({"--convert-only"}));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.err, "File access denied.\norbcat-cli: " + folder.file("astorb.dat") + ": not a regular file\n");
}
#endif

// A fault of the program itself is reported and ends with exit 3, never with terminate().
TEST_F(CliTest, UnexpectedExceptionIsReportedNotACrash) {
  const auto throwing = [](const std::string&, const std::string&, RunFrontEnd&) -> DownloadResult {
    throw std::logic_error("broken invariant");
  };
  const CliResult result = RunCli(In({}), throwing);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.err, "orbcat-cli: unexpected error: broken invariant\n");
}

TEST(CliFolderTest, MissingFolderIsABadArgument) {
  const CliResult result = RunCli({"--convert-only", "--folder", "/nonexistent/orbcat"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Folder not found: /nonexistent/orbcat.\n");
}

// The same selection given twice is no contradiction.
TEST_F(CliTest, RepeatedSelectionOptionIsAccepted) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  EXPECT_EQ(RunCli(In({"--convert-only", "--all", "--all", "--quiet"})).exit_code, 0);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 3 * kCatalogRecordLength);
}

TEST(CliHelpTest, HelpAndVersionGoToStdout) {
  EXPECT_EQ(RunCli({"--help"}).out, UsageText());
  EXPECT_EQ(RunCli({"--version"}).out, "orbcat-cli " + std::string(kVersionText) + "\n");
}

}  // namespace
}  // namespace orbcat::cli
