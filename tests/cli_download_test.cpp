// orbcat-cli downloading from the loopback test server: which address each choice fetches, what
// a failed download prints and leaves behind, where the settings come from, and Ctrl+C.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "cli_run.h"
#include "download.h"
#include "download_test_support.h"

namespace orbcat {
namespace {

using download_testing::HttpTestServer;
using download_testing::kFullFileLines;
using download_testing::Where;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Old contents that ExpectUntouched compares byte for byte. The catalogue ends in CR LF, as
// catalogue lines do in the other tests.
const std::string kOldOrbitFile = "the old astorb.dat\n";
const std::string kOldCatalogue = "the old asteroid.cat\r\n";
// What standard output holds up to the download; a failed download prints only these lines.
const std::string kDownloadLines = "Connecting FTP site\nDownloading astorb.dat\n";
const std::string kAllLines = kDownloadLines +
                              "Downloading completed\nConverting astorb.dat\nastorb.dat converted\nFinished\n";
// Sorted, as Names() gives them, so an extra file such as a leftover temporary one makes the
// comparison fail.
const std::vector<std::string> kBothFiles = {"asteroid.cat", "astorb.dat"};

struct CliResult {
  int exit_code;
  std::string out;
  std::string err;
};

// A working folder with an old astorb.dat and asteroid.cat, and an empty folder standing for
// the program's own, where orbcat.ini would be.
struct Folders {
  Folders() {
    WriteFile(work.file("astorb.dat"), kOldOrbitFile);
    WriteFile(work.file("asteroid.cat"), kOldCatalogue);
  }
  // Appends --folder after the caller's arguments and runs the command line in this process with
  // captured streams. The program folder goes to the console, and the settings tests show
  // orbcat.ini being read from there.
  CliResult Run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--folder", work.folder()});
    std::ostringstream out;
    std::ostringstream err;
    cli::Console console{out, err, false, nullptr, program.folder()};
    const int code = cli::RunCommandLine(arguments, console, cli::DownloaderFactory(MakeDownloader));
    return {code, out.str(), err.str()};
  }
  // Checks both contents and the file list, so any extra file left in the folder also fails the
  // test.
  void ExpectUntouched() const {
    EXPECT_EQ(ReadFile(work.file("astorb.dat")), kOldOrbitFile);
    EXPECT_EQ(ReadFile(work.file("asteroid.cat")), kOldCatalogue);
    EXPECT_EQ(work.Names(), kBothFiles);
  }
  TempFolder work;
  TempFolder program;
};

// When there is no line feed, find gives npos and the whole text comes back; an empty text gives
// an empty line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Which file each choice fetches, seen in the astorb.dat it leaves, and how many records follow.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> arguments;
  bool expects_full_file;
  int records;
};
void PrintTo(const ChoiceCase& param, std::ostream* out) { *out << param.name; }

// std::replace swaps only an argument equal to this whole text, so the placeholder must stand
// alone as the value of --publisher-url.
const std::string kPublisherGz = "{publisher .gz}";  // replaced by the server's address when run

std::vector<ChoiceCase> ChoiceCases() {
  const std::string& gz = kPublisherGz;
  // Ranges are inclusive: 9000–9999 gives 1000 records and 9990–10000 gives 11. A mirror run whose
  // selection ends at or below 9999 leaves the first-9999 file, and one that ends beyond it leaves
  // the full file. A publisher run always leaves the full file, even with the default first 9999.
  return {
      {"MirrorFirst9999", {"--first"}, false, 9999},
      {"MirrorRangeEndingBelow9999", {"--range", "1", "500"}, false, 500},
      {"MirrorRangeEndingAt9999", {"--range", "9000", "9999"}, false, 1000},
      {"MirrorRangeEndingAt10000", {"--range", "9990", "10000"}, true, 11},
      {"MirrorRangeBeyond9999", {"--range", "10001", "10050"}, true, 50},
      {"MirrorAll", {"--all"}, true, kFullFileLines},
      {"PublisherGzipFirst9999", {"--source", "publisher", "--publisher-url", gz}, true, 9999},
      {"PublisherGzipAll", {"--all", "--source", "publisher", "--publisher-url", gz}, true, kFullFileLines},
  };
}

class SourceChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SourceChoiceTest, FetchesTheChosenAddressAndConvertsTheSelection) {
  const ChoiceCase& choice = GetParam();
  const HttpTestServer& server = HttpTestServer::Get();
  const Folders folders;
  std::vector<std::string> arguments = choice.arguments;
  std::replace(arguments.begin(), arguments.end(), kPublisherGz, server.Url("/pub/astorb.dat.gz"));
  // Every case gets --mirror-host, so mirror choices also reach the loopback server instead of the
  // network.
  arguments.insert(arguments.end(), {"--mirror-host", server.HostAndPort()});
  const CliResult result = folders.Run(arguments);
  ASSERT_EQ(result.exit_code, cli::exit_code::kDone) << result.err;
  EXPECT_EQ(result.out, kAllLines);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(folders.work.file("astorb.dat")),
            choice.expects_full_file ? server.FullText() : server.First9999Text());
  // 138 bytes per catalogue record, line end included.
  EXPECT_EQ(ReadFile(folders.work.file("asteroid.cat")).size(), std::size_t(choice.records) * 138);
  EXPECT_EQ(folders.work.Names(), kBothFiles);
}

INSTANTIATE_TEST_SUITE_P(Choices, SourceChoiceTest, ::testing::ValuesIn(ChoiceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed download: the one message naming the address, exit code 2, nothing changed.
struct FailureCase {
  const char* name;
  Where where;
  std::string path;
  // The line after the message, without "orbcat-cli: "; empty: not checked. "{address}" stands
  // for the host and port of the address.
  std::string diagnostic;
  // When true, the test makes astorb.dat read-only (mode 0444) before the run, so the failure lies
  // in the folder rather than at the address.
  bool read_only_astorb = false;
};
void PrintTo(const FailureCase& param, std::ostream* out) { *out << param.name; }

std::vector<FailureCase> FailureCases() {
  using enum Where;
  return {
      {"NotFound", kHttp, "/status/404", "HTTP 404"},
      {"ServerError", kHttp, "/status/500", "HTTP 500"},
      {"PartialContentNotAskedFor", kHttp, "/partial-206", "HTTP 206 (partial content) was not asked for"},
      {"HtmlPage", kHttp, "/html", "not an orbit file (HTML page)"},
      {"HtmlPageWithUtf8Bom", kHttp, "/html-bom", "not an orbit file (HTML page)"},
      {"ZipArchive", kHttp, "/zip", "not an orbit file (ZIP archive)"},
      {"GzipStillPackedAfterTransferAndFile", kHttp, "/gzip-three-layers", "not an orbit file (still gzip-compressed)"},
      {"OneRecordWithoutLineEnd", kHttp, "/record-without-line-end",
       "not an orbit file (the file ends inside its first line)"},
      {"EmptyBody", kHttp, "/empty", "the file is empty"},
      {"DroppedMidBody", kHttp, "/dropped", "the connection closed before the whole file arrived"},
      {"Stall", kHttp, "/stall", "connection stalled for 1 s"},
      {"RedirectLoop", kHttp, "/redirect-loop", "more than 10 redirects"},
      {"CorruptGzip", kHttp, "/gzip-truncated", "the gzip data ends early"},
      {"RefusedPort", kRefusedPort, "/astorb.dat", "could not connect to {address}"},
      {"UnknownHost", kUnresolvable, "/astorb.dat", "could not resolve host orbcat-mirror.invalid"},
      {"SelfSignedHttps", kHttps, "/pub/astorb.dat.gz", ""},
      {"ReadOnlyAstorbDat", kHttp, "/public/astorb.txt", "", true},
  };
}

class DownloadFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DownloadFailureTest, ReportsTheAddressExitsWith2AndChangesNothing) {
  const FailureCase& failure = GetParam();
  const Folders folders;
  if (failure.read_only_astorb) {
    // Read permission stays, so ExpectUntouched can still read the file afterwards.
    ASSERT_EQ(::chmod(folders.work.file("astorb.dat").c_str(), 0444), 0);
  }
  const std::string url = download_testing::UrlFor(failure.where, failure.path);
  // A stall timeout of 1 second keeps the /stall case short, and its text must then say "1 s".
  const CliResult result = folders.Run({"--source", "publisher", "--publisher-url", url, "--stall-timeout", "1"});
  EXPECT_EQ(result.exit_code, cli::exit_code::kDownloadFailed);
  EXPECT_EQ(FirstLine(result.err), "Error downloading file ASTORB.DAT " + url);
  if (!failure.diagnostic.empty()) {
    // "{address}" becomes the host and port of this case's url, as in "could not connect to
    // {address}".
    const std::string diagnostic = download_testing::WithAddress(failure.diagnostic, url);
    EXPECT_EQ(result.err, "Error downloading file ASTORB.DAT " + url + "\norbcat-cli: " + diagnostic + "\n");
  }
  // Output stops after the download lines: nothing about converting may appear once a download
  // fails.
  EXPECT_EQ(result.out, kDownloadLines);
  folders.ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliMirror, UnreachableMirrorNamesTheMirrorAddressItTried) {
  const Folders folders;
  const std::string host = "127.0.0.1:" + std::to_string(download_testing::RefusedPort());
  // A range ending past 9999 still goes to the mirror host, and the message must name the mirror
  // address actually tried, /public/astorb.txt on that host.
  const CliResult result = folders.Run({"--range", "5", "20000", "--mirror-host", host});
  EXPECT_EQ(result.exit_code, cli::exit_code::kDownloadFailed);
  EXPECT_EQ(FirstLine(result.err), "Error downloading file ASTORB.DAT http://" + host + "/public/astorb.txt");
  EXPECT_EQ(result.out, kDownloadLines);
  folders.ExpectUntouched();
}

TEST(CliSettings, MirrorHostComesFromOrbcatIni) {
  const Folders folders;
  // With no --mirror-host on the command line, reaching the server can only come from the ini key.
  // A range of 1–10 ends below 10000, so the first-9999 file is expected.
  WriteFile(folders.program.file("orbcat.ini"), "[sources]\nmirror_host = " + HttpTestServer::Get().HostAndPort() + "\n");
  const CliResult result = folders.Run({"--range", "1", "10"});
  ASSERT_EQ(result.exit_code, cli::exit_code::kDone) << result.err;
  EXPECT_EQ(ReadFile(folders.work.file("astorb.dat")), HttpTestServer::Get().First9999Text());
}

TEST(CliSettings, CommandLineWinsOverOrbcatIni) {
  const Folders folders;
  // The ini points at a refused port, so success proves the command-line host was used.
  WriteFile(folders.program.file("orbcat.ini"),
            "[sources]\nmirror_host=127.0.0.1:" + std::to_string(download_testing::RefusedPort()) + "\n");
  const CliResult result = folders.Run({"--all", "--mirror-host", HttpTestServer::Get().HostAndPort()});
  ASSERT_EQ(result.exit_code, cli::exit_code::kDone) << result.err;
  EXPECT_EQ(ReadFile(folders.work.file("astorb.dat")), HttpTestServer::Get().FullText());
}

TEST(CliSettings, StallTimeoutComesFromOrbcatIni) {
  const Folders folders;
  // No --stall-timeout is given, so the 1 s in the message can only come from the [download]
  // section.
  WriteFile(folders.program.file("orbcat.ini"), "[download]\nstall_timeout_seconds=1\n");
  const std::string url = HttpTestServer::Get().Url("/stall");
  const CliResult result = folders.Run({"--source", "publisher", "--publisher-url", url});
  EXPECT_EQ(result.exit_code, cli::exit_code::kDownloadFailed);
  EXPECT_EQ(result.err, "Error downloading file ASTORB.DAT " + url + "\norbcat-cli: connection stalled for 1 s\n");
}

TEST(CliSettings, MalformedOrbcatIniStopsBeforeAnythingHappens) {
  const Folders folders;
  WriteFile(folders.program.file("orbcat.ini"), "[sources]\nmirror=qor\n");
  const CliResult result = folders.Run({"--mirror-host", HttpTestServer::Get().HostAndPort()});
  EXPECT_EQ(result.exit_code, cli::exit_code::kBadArguments);
  EXPECT_EQ(result.err, folders.program.file("orbcat.ini") + " line 2: unknown key 'mirror' in [sources].\n");
  EXPECT_EQ(result.out, "");
  folders.ExpectUntouched();
}

struct BadOptionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;
};
void PrintTo(const BadOptionCase& param, std::ostream* out) { *out << param.name; }

class BadSettingOptionTest : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(BadSettingOptionTest, IsRefusedWithItsReason) {
  const Folders folders;
  const CliResult result = folders.Run(GetParam().arguments);
  EXPECT_EQ(result.exit_code, cli::exit_code::kBadArguments);
  // Only the first line is compared; any text the program prints after the reason is not checked.
  EXPECT_EQ(FirstLine(result.err), "orbcat-cli: " + GetParam().message);
  folders.ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadSettingOptionTest,
    ::testing::Values(
        BadOptionCase{"FtpPublisher", {"--publisher-url", "ftp://h/astorb.dat"},
                      "--publisher-url 'ftp://h/astorb.dat' is not an http or https address"},
        BadOptionCase{"HostWithPath", {"--mirror-host", "qor/public"},
                      "--mirror-host 'qor/public' is not a host name (a host with an optional port, like qor or "
                      "127.0.0.1:8080)"},
        BadOptionCase{"ZeroStallTimeout", {"--stall-timeout", "0"},
                      "--stall-timeout '0' is not a whole number of seconds from 1 to 3600"},
        BadOptionCase{"MissingValue", {"--mirror-host"}, "option --mirror-host needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbcat
