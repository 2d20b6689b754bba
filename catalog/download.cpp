#include "download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>

#include "gzip_stream.h"
#include "orbcat_version.h"
#include "run_error.h"
#include "text_files.h"

namespace orbcat {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kReceiveBufferSize = 512L * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr const char* kUserAgent = "orbcat/" ORBCAT_VERSION_TEXT;

struct CurlDeleter {
  void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

DownloadResult Failed(std::string detail) { return DownloadResult::Failed(DownloadCause::kOther, std::move(detail)); }
DownloadResult Interrupted() { return DownloadResult::Interrupted(); }

bool IsBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f' || byte == '\v';
}

// The plain bytes on their way into the temporary file, buffered into few large writes, with
// the one fact the content check needs: the first byte that is not blank.
class OrbitFileSink final : public ByteSink {
 public:
  OrbitFileSink(ReplacementFile& file, std::string shown_name) : writer_(file), shown_name_(std::move(shown_name)) {}

  void Write(std::string_view bytes) override {
    if (!seen_visible_) NoteFirstVisible(bytes);
    Store([&] { writer_.Append(bytes.data(), bytes.size()); });
  }
  void Finish() override {
    Store([&] { writer_.Flush(); });
  }

  // Why the content cannot be an orbit file, or empty when it may be one.
  [[nodiscard]] std::string Rejection() const {
    if (!seen_visible_) return "the file is empty";
    if (first_visible_ == '<') return "not an orbit file (HTML page)";
    return {};
  }

 private:
  void NoteFirstVisible(std::string_view bytes) {
    const auto visible = std::find_if_not(bytes.begin(), bytes.end(), IsBlank);
    if (visible == bytes.end()) return;
    seen_visible_ = true;
    first_visible_ = *visible;
  }
  // Runs a write and names the temporary file in the error a failed one raises.
  template <typename WriteAction>
  void Store(const WriteAction& write) {
    try {
      write();
    } catch (const RunError& error) {
      throw RunError(ErrorKind::kFile, "cannot write " + shown_name_ + ": " + error.what());
    }
  }

  BufferedWriter writer_;
  std::string shown_name_;
  bool seen_visible_ = false;
  char first_visible_ = 0;
};

// The Content-Encoding of the response being received, lower case; empty when there is none.
std::string ContentEncoding(CURL* curl) {
  curl_header* header = nullptr;
  if (curl_easy_header(curl, "Content-Encoding", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
  std::string value = header->value;
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

// One transfer on one curl handle: options, callbacks, and the words for what went wrong.
class Transfer {
 public:
  Transfer(CURL* curl, const DownloadOptions& options, RunFrontEnd& front_end, ByteSink& file_sink)
      : curl_(curl), options_(options), front_end_(front_end), file_sink_(file_sink) {}

  DownloadResult Perform(const std::string& url);

 private:
  CURLcode Configure(const std::string& url, curl_slist* headers);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t);
  void StartBody();
  [[nodiscard]] bool Stalled(curl_off_t done);
  void Report(curl_off_t done, curl_off_t total, bool always);
  [[nodiscard]] std::string StallText() const;
  [[nodiscard]] std::string WithCurlText(const std::string& words) const;
  [[nodiscard]] std::string DescribeFailure(CURLcode code) const;

  CURL* curl_;
  const DownloadOptions& options_;
  RunFrontEnd& front_end_;
  ByteSink& file_sink_;
  std::optional<GzipDetector> file_gzip_;      // a .gz file served as it is
  std::optional<GzipDetector> transfer_gzip_;  // Content-Encoding: gzip
  ByteSink* entry_ = nullptr;                  // where the body goes; set at its first byte
  std::string failure_;                        // why a callback stopped the transfer
  bool stopped_ = false;
  Clock::time_point last_report_{};
  curl_off_t last_done_ = -1;
  Clock::time_point last_arrival_{};  // when the byte count last grew
  char curl_text_[CURL_ERROR_SIZE] = {};
};

CURLcode Transfer::Configure(const std::string& url, curl_slist* headers) {
  CURLcode first_error = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    const CURLcode result = curl_easy_setopt(curl_, option, value);
    if (first_error == CURLE_OK) first_error = result;
  };
  set(CURLOPT_ERRORBUFFER, curl_text_);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) set(CURLOPT_CAINFO, options_.ca_file.c_str());
  set(CURLOPT_FAILONERROR, 1L);
  // curl's own low-speed check averages over a few seconds and so fires late after a burst;
  // OnProgress watches for the stall to the second, this stays as the backstop.
  set(CURLOPT_CONNECTTIMEOUT, options_.stall_timeout_seconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, options_.stall_timeout_seconds);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, kUserAgent);
  // gzip on the wire is welcome (the plain mirror files shrink to a quarter); it is inflated
  // here, not by curl, so that a truncated stream is caught.
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
  return first_error;
}

DownloadResult Transfer::Perform(const std::string& url) {
  const HeaderList headers(curl_slist_append(nullptr, "Accept-Encoding: gzip"));
  if (!headers) return Failed("not enough memory");
  if (const CURLcode code = Configure(url, headers.get()); code != CURLE_OK) {
    return Failed(std::string("libcurl refused an option: ") + curl_easy_strerror(code));
  }
  last_arrival_ = Clock::now();
  const CURLcode code = curl_easy_perform(curl_);
  if (stopped_) return Interrupted();
  if (!failure_.empty()) return Failed(failure_);
  if (code != CURLE_OK) return Failed(DescribeFailure(code));
  try {
    if (entry_ == nullptr) StartBody();  // an empty body never reached OnBody
    entry_->Finish();
  } catch (const RunError& error) {
    return Failed(error.what());
  }
  curl_off_t done = 0;
  curl_off_t total = 0;
  curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &done);
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  Report(done, total, true);
  return DownloadResult::Done();
}

// The body's first bytes: the final response is known now, so check its status and decide how
// the body is decoded.
void Transfer::StartBody() {
  long status = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) throw RunError(ErrorKind::kDownload, "HTTP " + std::to_string(status));
  file_gzip_.emplace(file_sink_, false);
  entry_ = &*file_gzip_;
  const std::string encoding = ContentEncoding(curl_);
  if (encoding == "gzip" || encoding == "x-gzip") {
    transfer_gzip_.emplace(*file_gzip_, true);
    entry_ = &*transfer_gzip_;
  } else if (!encoding.empty() && encoding != "identity") {
    throw RunError(ErrorKind::kDownload, "unsupported content encoding '" + encoding + "'");
  }
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self_pointer) {
  auto& self = *static_cast<Transfer*>(self_pointer);
  const std::size_t length = size * count;
  try {  // nothing may be thrown through libcurl
    if (self.entry_ == nullptr) self.StartBody();
    self.entry_->Write({data, length});
    return length;
  } catch (const std::exception& error) {
    self.failure_ = error.what();
    return length == 0 ? 1 : 0;  // any count but `length` stops the transfer
  }
}

int Transfer::OnProgress(void* self_pointer, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto& self = *static_cast<Transfer*>(self_pointer);
  try {
    if (self.front_end_.StopRequested()) {
      self.stopped_ = true;
      return 1;
    }
    if (self.Stalled(done)) {
      self.failure_ = self.StallText();
      return 1;
    }
    self.Report(done, total, false);
    return 0;
  } catch (const std::exception& error) {
    self.failure_ = error.what();
    return 1;
  }
}

// Whether no byte has arrived for the stall timeout; curl calls OnProgress at least once a
// second even when nothing arrives.
bool Transfer::Stalled(curl_off_t done) {
  const Clock::time_point now = Clock::now();
  if (done != last_done_) {
    last_done_ = done;
    last_arrival_ = now;
    return false;
  }
  return now - last_arrival_ >= std::chrono::seconds(options_.stall_timeout_seconds);
}

std::string Transfer::StallText() const {
  return "connection stalled for " + std::to_string(options_.stall_timeout_seconds) + " s";
}

void Transfer::Report(curl_off_t done, curl_off_t total, bool always) {
  const Clock::time_point now = Clock::now();
  if (!always && now - last_report_ < kProgressInterval) return;
  last_report_ = now;
  front_end_.ReportProgress({RunStage::kDownload, static_cast<std::uint64_t>(std::max<curl_off_t>(done, 0)),
                             static_cast<std::uint64_t>(std::max<curl_off_t>(total, 0)), 0});
}

std::string Transfer::WithCurlText(const std::string& words) const {
  return curl_text_[0] == '\0' ? words : words + ": " + curl_text_;
}

std::string Transfer::DescribeFailure(CURLcode code) const {
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
      return "HTTP " + std::to_string(status);
    }
    case CURLE_OPERATION_TIMEDOUT: return StallText();
    case CURLE_PARTIAL_FILE: return "the connection closed before the whole file arrived";
    case CURLE_TOO_MANY_REDIRECTS: return "more than " + std::to_string(kMaxRedirects) + " redirects";
    case CURLE_UNSUPPORTED_PROTOCOL: return WithCurlText("only http and https addresses are followed");
    case CURLE_PEER_FAILED_VERIFICATION: return WithCurlText("the server's certificate was not accepted");
    case CURLE_COULDNT_CONNECT: return WithCurlText("could not connect");
    case CURLE_COULDNT_RESOLVE_HOST: return WithCurlText("unknown host");
    default: return WithCurlText(curl_easy_strerror(code));
  }
}

}  // namespace

DownloadResult DownloadFile(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const DownloadOptions& options) {
  if (url.empty()) return Failed("no download address");
  const CurlHandle curl(InitializeDownloads() ? curl_easy_init() : nullptr);
  if (!curl) return Failed("libcurl could not be started");
  try {
    ReplacementFile file(destination);  // refuses a read-only destination before any traffic
    OrbitFileSink sink(file, destination);
    DownloadResult result = Transfer(curl.get(), options, front_end, sink).Perform(url);
    if (result.status != DownloadResult::Status::kDone) return result;
    if (std::string rejection = sink.Rejection(); !rejection.empty()) return Failed(std::move(rejection));
    if (front_end.StopRequested()) return Interrupted();
    file.Commit();
    return result;
  } catch (const RunError& error) {  // the temporary file is gone by now; the old file is untouched
    return Failed("cannot replace " + destination + ": " + error.what());
  }
}

bool InitializeDownloads() {
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return curl_ready;
}

Downloader MakeCurlDownloader(const DownloadOptions& options) {
  return [options](const std::string& url, const std::string& destination, RunFrontEnd& front_end) {
    return DownloadFile(url, destination, front_end, options);
  };
}

}  // namespace orbcat
