// DownloadFile against the loopback test server: each way a server delivers the file or fails
// to, what the result says, and what is left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "download.h"
#include "download_test_support.h"
#include "os_calls.h"
#include "recording_front_end.h"
#include "text_files.h"

namespace orbcat {
namespace {

using download_testing::HttpTestServer;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using Status = DownloadResult::Status;
using testing::RecordingFrontEnd;

const std::string kOldOrbitFile = "the old astorb.dat\n";
const std::string kOldCatalogue = "the old asteroid.cat\r\n";


// A working folder holding an old astorb.dat and asteroid.cat.
struct WorkingFolder {
  WorkingFolder() {
    WriteFile(astorb_dat(), kOldOrbitFile);
    WriteFile(scratch.file("asteroid.cat"), kOldCatalogue);
  }
  [[nodiscard]] std::string astorb_dat() const { return scratch.file("astorb.dat"); }
  void ExpectUntouched() const {
    EXPECT_EQ(ReadFile(astorb_dat()), kOldOrbitFile);
    EXPECT_EQ(ReadFile(scratch.file("asteroid.cat")), kOldCatalogue);
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
  }
  TempFolder scratch;
};

using download_testing::Where;

enum class Expect { kFullFile, kFirst9999, kFailure };

struct FetchCase {
  const char* name;
  Where where;
  std::string path;
  Expect expect;
  DownloadCause cause = DownloadCause::kOther;  // a failure's cause
  // A failure's exact reason, or its beginning when it ends in "..."; "{address}" stands for the
  // host and port the case fetches from.
  std::string reason = {};
};
void PrintTo(const FetchCase& param, std::ostream* out) { *out << param.name; }

void ExpectReason(const std::string& reason, const std::string& expected) {
  if (expected.size() > 3 && expected.ends_with("...")) {
    EXPECT_EQ(reason.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << reason;
    EXPECT_GT(reason.size(), expected.size() - 3) << "the library's own words are missing";
  } else {
    EXPECT_EQ(reason, expected);
  }
}

// How a refused certificate is reported. Wine's WinHTTP reports it as a failed secure channel,
// without saying why; Windows and libcurl name the certificate.
#ifdef _WIN32
const DownloadCause kCertificateCause =
    download_testing::RunningUnderWine() ? DownloadCause::kCouldNotConnect : DownloadCause::kCertificate;
const std::string kCertificateRefused = download_testing::RunningUnderWine()
                                            ? "no secure connection to {address}: ..."
                                            : "the server's certificate was not accepted: ...";
#else
const DownloadCause kCertificateCause = DownloadCause::kCertificate;
const std::string kCertificateRefused = "the server's certificate was not accepted: ...";
#endif

std::vector<FetchCase> FetchCases() {
  using enum Where;
  using enum Expect;
  using enum DownloadCause;
  const std::string truncated = "the connection closed before the whole file arrived";
  const std::string gzip_ends = "the gzip data ends early";
  return {
      {"PlainFile", kHttp, "/public/astorb.txt", kFullFile},
      {"First9999File", kHttp, "/public/astorb_9999.txt", kFirst9999},
      {"GzipFileServedAsIs", kHttp, "/pub/astorb.dat.gz", kFullFile},
      {"GzipContentEncoding", kHttp, "/gzip-encoding", kFullFile},
      {"GzipFileInsideGzipEncoding", kHttp, "/gzip-encoding-of-gz", kFullFile},
      {"ConcatenatedGzipMembers", kHttp, "/gzip-members", kFullFile},
      {"ChunkedBody", kHttp, "/chunked", kFullFile},
      {"Redirect", kHttp, "/redirect", kFullFile},
      {"TenRedirects", kHttp, "/hops/10", kFullFile},
      {"NotFound", kHttp, "/status/404", kFailure, kHttpStatus, "HTTP 404"},
      {"ServerError", kHttp, "/status/500", kFailure, kHttpStatus, "HTTP 500"},
      {"Forbidden", kHttp, "/status/403", kFailure, kHttpStatus, "HTTP 403"},
      {"PartialContentNotAskedFor", kHttp, "/partial-206", kFailure, kHttpStatus,
       "HTTP 206 (partial content) was not asked for"},
      {"HtmlPageWithStatus200", kHttp, "/html", kFailure, kNotOrbitFile, "not an orbit file (HTML page)"},
      {"HtmlPageWithUtf8Bom", kHttp, "/html-bom", kFailure, kNotOrbitFile, "not an orbit file (HTML page)"},
      {"HtmlPageAfterBlankLines", kHttp, "/html-after-blanks", kFailure, kNotOrbitFile,
       "not an orbit file (the first line is blank)"},
      {"GzippedHtmlPage", kHttp, "/html-gzip", kFailure, kNotOrbitFile, "not an orbit file (HTML page)"},
      {"ZipArchive", kHttp, "/zip", kFailure, kNotOrbitFile, "not an orbit file (ZIP archive)"},
      {"Json", kHttp, "/json", kFailure, kNotOrbitFile, "not an orbit file (JSON data)"},
      {"GzipStillPackedAfterTransferAndFile", kHttp, "/gzip-three-layers", kFailure, kNotOrbitFile,
       "not an orbit file (still gzip-compressed)"},
      {"OneRecordWithoutLineEnd", kHttp, "/record-without-line-end", kFailure, kNotOrbitFile,
       "not an orbit file (the file ends inside its first line)"},
      {"EmptyBody", kHttp, "/empty", kFailure, kNotOrbitFile, "the file is empty"},
      {"OnlyBlankLines", kHttp, "/blank", kFailure, kNotOrbitFile, "not an orbit file (the first line is blank)"},
      {"DroppedMidBody", kHttp, "/dropped", kFailure, kTruncated, truncated},
      {"ChunkedDroppedMidBody", kHttp, "/chunked-dropped", kFailure, kTruncated, truncated},
      {"StallMidBody", kHttp, "/stall", kFailure, kStalled, "connection stalled for 1 s"},
      {"StallBeforeHeaders", kHttp, "/stall-before-headers", kFailure, kStalled, "connection stalled for 1 s"},
      {"RedirectLoop", kHttp, "/redirect-loop", kFailure, kRedirect, "more than 10 redirects"},
      {"ElevenRedirects", kHttp, "/hops/11", kFailure, kRedirect, "more than 10 redirects"},
      {"RedirectToFtp", kHttp, "/redirect-ftp", kFailure, kRedirect,
       "a redirect to ftp is not followed (only http and https)"},
      {"RedirectToLocalFile", kHttp, "/redirect-file", kFailure, kRedirect,
       "a redirect to file is not followed (only http and https)"},
      {"CorruptGzip", kHttp, "/gzip-corrupt", kFailure, kBadEncoding, "corrupt gzip data: ..."},
      {"TruncatedGzip", kHttp, "/gzip-truncated", kFailure, kBadEncoding, gzip_ends},
      {"GarbageAfterGzip", kHttp, "/gzip-trailing-garbage", kFailure, kBadEncoding,
       "corrupt gzip data: incorrect header check"},
      {"GzipEncodingWithoutGzip", kHttp, "/gzip-encoding-not-gzip", kFailure, kBadEncoding,
       "corrupt gzip data: the server announced gzip but sent something else"},
      {"UnsupportedEncoding", kHttp, "/encoding-br", kFailure, kBadEncoding, "unsupported content encoding 'br'"},
      {"RefusedPort", kRefusedPort, "/public/astorb.txt", kFailure, kCouldNotConnect,
       "could not connect to {address}"},
      {"UnknownHost", kUnresolvable, "/public/astorb.txt", kFailure, kUnknownHost,
       "could not resolve host orbcat-mirror.invalid"},
      {"SelfSignedCertificate", kHttps, "/public/astorb.txt", kFailure, kCertificate, kCertificateRefused},
      {"NoAddress", kNowhere, "", kFailure, kNoAddress, "no download address"},
  };
}

class FetchTest : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchTest, ReplacesAstorbDatOnlyWithACompleteOrbitFile) {
  const FetchCase& fetch = GetParam();
#ifdef _WIN32
  // Wine's WinHTTP ends a chunked body quietly when the connection drops between chunks, so
  // the cut cannot be seen from outside; Windows' own reports ERROR_WINHTTP_CONNECTION_ERROR.
  if (fetch.path == "/chunked-dropped" && download_testing::RunningUnderWine()) {
    GTEST_SKIP() << "Wine's WinHTTP does not report a chunked body cut short";
  }
#endif
  const std::string url = download_testing::UrlFor(fetch.where, fetch.path);
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  const DownloadResult result = DownloadFile(url, folder.astorb_dat(), front_end, DownloadOptions{1, {}});
  if (fetch.expect == Expect::kFailure) {
    EXPECT_EQ(result.status, Status::kFailed);
    const bool certificate = fetch.cause == DownloadCause::kCertificate;
    EXPECT_EQ(result.failure.cause, certificate ? kCertificateCause : fetch.cause) << result.failure.reason;
    ExpectReason(result.failure.reason, download_testing::WithAddress(fetch.reason, url));
    folder.ExpectUntouched();
  } else {
    ASSERT_EQ(result.status, Status::kDone) << result.failure.reason;
    const HttpTestServer& server = HttpTestServer::Get();
    EXPECT_EQ(ReadFile(folder.astorb_dat()) == server.FullText(), fetch.expect == Expect::kFullFile);
    EXPECT_EQ(ReadFile(folder.astorb_dat()) == server.First9999Text(), fetch.expect == Expect::kFirst9999);
    EXPECT_EQ(folder.scratch.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
  }
  EXPECT_TRUE(front_end.status_log.empty()) << "the status log is the run's, not the downloader's";
}

INSTANTIATE_TEST_SUITE_P(Server, FetchTest, ::testing::ValuesIn(FetchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadProgress, ReportsGrowingByteCountsEndingAtTheAnnouncedSize) {
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  const HttpTestServer& server = HttpTestServer::Get();
  ASSERT_EQ(DownloadFile(server.Url("/public/astorb.txt"), folder.astorb_dat(), front_end).status, Status::kDone);
  ASSERT_FALSE(front_end.reports.empty());
  for (std::size_t i = 0; i < front_end.reports.size(); ++i) {
    EXPECT_EQ(front_end.reports[i].stage, RunStage::kDownload);
    if (i > 0) {
      EXPECT_GE(front_end.reports[i].done, front_end.reports[i - 1].done);
    }
  }
  EXPECT_EQ(front_end.reports.back().done, server.FullText().size());
  EXPECT_EQ(front_end.reports.back().total, server.FullText().size());
}

TEST(DownloadStop, StopRequestedMidTransferInterruptsAndKeepsTheOldFile) {
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  // the slow path takes seconds; three reports are a fraction of it
  front_end.stop_when = [](const RecordingFrontEnd& seen) { return seen.reports.size() >= 3; };
  const DownloadResult result = DownloadFile(HttpTestServer::Get().Url("/slow"), folder.astorb_dat(), front_end);
  EXPECT_EQ(result.status, Status::kInterrupted);
  ASSERT_FALSE(front_end.reports.empty());
  EXPECT_LT(front_end.reports.back().done, HttpTestServer::Get().FullText().size()) << "stopped only at the end";
  folder.ExpectUntouched();
}

TEST(DownloadDestination, ReadOnlyAstorbDatIsAFailedDownloadAndStaysAsItWas) {
  WorkingFolder folder;
  ASSERT_EQ(::chmod(folder.astorb_dat().c_str(), 0444), 0);
  RecordingFrontEnd front_end;
  const DownloadResult result =
      DownloadFile(HttpTestServer::Get().Url("/public/astorb.txt"), folder.astorb_dat(), front_end);
  EXPECT_EQ(result.status, Status::kFailed);
  EXPECT_EQ(result.failure.cause, DownloadCause::kLocalFile);
  EXPECT_EQ(result.failure.reason, "cannot replace " + folder.astorb_dat() + ": File access denied");
  folder.ExpectUntouched();
  struct stat info {};
  ASSERT_EQ(::stat(folder.astorb_dat().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

std::ptrdiff_t WriteToFullDisk(int, const void*, std::size_t) {
  SetLastOsError(os_error::kDiskFull);
  return -1;
}

TEST(DownloadDestination, FullDiskIsAFailedDownloadAndLeavesNoTemporaryFile) {
  WorkingFolder folder;
  OsCalls calls = RealOsCalls();
  calls.write = WriteToFullDisk;
  const ScopedOsCalls full_disk(calls);
  RecordingFrontEnd front_end;
  const DownloadResult result =
      DownloadFile(HttpTestServer::Get().Url("/public/astorb.txt"), folder.astorb_dat(), front_end);
  EXPECT_EQ(result.status, Status::kFailed);
  EXPECT_EQ(result.failure.cause, DownloadCause::kLocalFile);
  EXPECT_EQ(result.failure.reason, "cannot write " + folder.astorb_dat() + ": Disk full");
  folder.ExpectUntouched();
}

TEST(DownloadStall, ASlowServerThatKeepsSendingIsNotAStall) {
  // One byte every 2 s for 8 s, then the rest: never 3 s without a byte, though the average
  // stays far below a byte a second for the first 8 s.
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  const HttpTestServer& server = HttpTestServer::Get();
  const DownloadResult result =
      DownloadFile(server.Url("/trickle"), folder.astorb_dat(), front_end, DownloadOptions{3, {}});
  ASSERT_EQ(result.status, Status::kDone) << result.failure.reason;
  EXPECT_EQ(ReadFile(folder.astorb_dat()), server.FullText());
}

// Redirects between the https and the http side of the test server, whose certificate is
// trusted here: https may be reached from http, but is never left for plain http again.
struct RedirectCase {
  const char* name;
  bool start_secure;
  std::string path;
  bool accepted;
};
void PrintTo(const RedirectCase& param, std::ostream* out) { *out << param.name; }

class RedirectSchemeTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectSchemeTest, HttpsIsNeverLeftForPlainHttp) {
  const RedirectCase& redirect = GetParam();
  const HttpTestServer& server = HttpTestServer::Get();
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  const std::string url = redirect.start_secure ? server.SecureUrl(redirect.path) : server.Url(redirect.path);
  const DownloadResult result =
      DownloadFile(url, folder.astorb_dat(), front_end, DownloadOptions{5, server.CertificateFile()});
  if (redirect.accepted) {
    ASSERT_EQ(result.status, Status::kDone) << result.failure.reason;
    EXPECT_EQ(ReadFile(folder.astorb_dat()), server.FullText());
  } else {
    EXPECT_EQ(result.status, Status::kFailed);
    EXPECT_EQ(result.failure.cause, DownloadCause::kRedirect);
    EXPECT_EQ(result.failure.reason, "a redirect from https to http is not followed");
    folder.ExpectUntouched();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RedirectSchemeTest,
    ::testing::Values(RedirectCase{"HttpToHttps", false, "/to-https/public/astorb.txt", true},
                      RedirectCase{"HttpsToHttps", true, "/to-https/public/astorb.txt", true},
                      RedirectCase{"HttpsToHttp", true, "/to-http/public/astorb.txt", false},
                      RedirectCase{"HttpToHttpsToHttp", false, "/to-https/to-http/public/astorb.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A password in the address never shows in the reason, whichever way the download fails.
TEST(DownloadReason, NeverShowsThePasswordOfTheAddress) {
  const HttpTestServer& server = HttpTestServer::Get();
  const std::string refused = "127.0.0.1:" + std::to_string(download_testing::RefusedPort());
  const struct {
    std::string url;
    std::string reason;
  } cases[] = {
      {"http://user:s3cret@orbcat-mirror.invalid/astorb.dat", "could not resolve host orbcat-mirror.invalid"},
      {"http://user:s3cret@" + refused + "/astorb.dat", "could not connect to " + refused},
      {"http://user:s3cret@" + server.HostAndPort() + "/status/404", "HTTP 404"},
      {"http://user:s3cret@" + server.HostAndPort() + "/redirect-ftp",
       "a redirect to ftp is not followed (only http and https)"},
  };
  for (const auto& failing : cases) {
    WorkingFolder folder;
    RecordingFrontEnd front_end;
    const DownloadResult result = DownloadFile(failing.url, folder.astorb_dat(), front_end, DownloadOptions{5, {}});
    EXPECT_EQ(result.status, Status::kFailed) << failing.url;
    EXPECT_EQ(result.failure.reason, failing.reason) << failing.url;
    folder.ExpectUntouched();
  }
}

#ifndef _WIN32  // WinHTTP takes the system's proxy settings, not these variables
// Sets an environment variable for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedEnvironment() { ::unsetenv(name_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
};

TEST(DownloadProxy, HttpProxyFromTheEnvironmentIsUsed) {
  const HttpTestServer& server = HttpTestServer::Get();
  const ScopedEnvironment proxy("http_proxy", server.Url(""));
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  // The .invalid name never resolves: only the proxy can answer for it.
  const DownloadResult result =
      DownloadFile("http://orbcat-mirror.invalid/public/astorb.txt", folder.astorb_dat(), front_end);
  ASSERT_EQ(result.status, Status::kDone) << result.failure.reason;
  EXPECT_EQ(ReadFile(folder.astorb_dat()), server.FullText());
}

TEST(DownloadProxy, UnknownProxyHostIsNamedWithoutItsPassword) {
  HttpTestServer::Get();  // clears the proxy variables first
  const ScopedEnvironment proxy("http_proxy", "http://user:s3cret@orbcat-proxy.invalid:3128");
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  const DownloadResult result =
      DownloadFile("http://orbcat-mirror.invalid/public/astorb.txt", folder.astorb_dat(), front_end);
  EXPECT_EQ(result.status, Status::kFailed);
  EXPECT_EQ(result.failure.cause, DownloadCause::kUnknownHost);
  EXPECT_EQ(result.failure.reason, "could not resolve proxy orbcat-proxy.invalid");
  folder.ExpectUntouched();
}
#endif

// The self-signed server is refused because nobody vouches for its certificate: trusted, it
// serves fine; trusted but reached under a name the certificate does not carry, it is refused.
struct TlsCase {
  const char* name;
  std::string host;
  bool trust_certificate;
  bool accepted;
};
void PrintTo(const TlsCase& param, std::ostream* out) { *out << param.name; }

class TlsTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsTest, CertificateAndHostNameAreVerified) {
  const TlsCase& tls = GetParam();
#ifdef _WIN32  // WinHTTP trusts the system's store, which holds the first server's certificate
  const HttpTestServer& server = tls.trust_certificate ? HttpTestServer::Get() : HttpTestServer::Untrusted();
#else
  const HttpTestServer& server = HttpTestServer::Get();
#endif
  WorkingFolder folder;
  RecordingFrontEnd front_end;
  DownloadOptions options;
  if (tls.trust_certificate) options.ca_file = server.CertificateFile();
  const DownloadResult result =
      DownloadFile(server.SecureUrl("/pub/astorb.dat.gz", tls.host), folder.astorb_dat(), front_end, options);
  if (tls.accepted) {
    ASSERT_EQ(result.status, Status::kDone) << result.failure.reason;
    EXPECT_EQ(ReadFile(folder.astorb_dat()), server.FullText());
  } else {
    EXPECT_EQ(result.status, Status::kFailed);
    EXPECT_EQ(result.failure.cause, kCertificateCause);
    ExpectReason(result.failure.reason,
                 download_testing::WithAddress(kCertificateRefused, server.SecureUrl("/", tls.host)));
    folder.ExpectUntouched();
  }
}

INSTANTIATE_TEST_SUITE_P(SelfSigned, TlsTest,
                         ::testing::Values(TlsCase{"UntrustedIsRefused", download_testing::kCertificateHost, false, false},
                                           TlsCase{"TrustedIsAccepted", download_testing::kCertificateHost, true, true},
                                           TlsCase{"TrustedUnderAnotherNameIsRefused", download_testing::kOtherHost, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbcat
