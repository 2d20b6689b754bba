#include "download.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "curl_failure.h"
#include "download_body.h"
#include "orbcat_version.h"

namespace orbcat {
namespace {

constexpr long kReceiveBufferSize = 512L * 1024;
constexpr const char* kUserAgent = "orbcat/" ORBCAT_VERSION_TEXT;

struct CurlDeleter {
  void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

DownloadResult Failed(DownloadCause cause, std::string reason) {
  return DownloadResult::Failed(cause, std::move(reason));
}
DownloadResult Failed(const DownloadFailure& failure) { return Failed(failure.cause, failure.reason); }
DownloadResult Interrupted() { return DownloadResult::Interrupted(); }
std::uint64_t Count(curl_off_t bytes) { return static_cast<std::uint64_t>(std::max<curl_off_t>(bytes, 0)); }

// The Content-Encoding of the response being received; empty when there is none.
std::string ContentEncoding(CURL* curl) {
  curl_header* header = nullptr;
  if (curl_easy_header(curl, "Content-Encoding", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
  return header->value;
}

// One transfer on one curl handle: its options, and the callbacks that feed the body on, watch
// for a stall or a stop, and hold each request to the redirect rules.
class Transfer {
 public:
  Transfer(CURL* curl, const DownloadOptions& options, RunFrontEnd& front_end, ByteSink& file_sink)
      : curl_(curl), options_(options), front_end_(front_end), body_(file_sink),
        clock_(front_end, options.stall_timeout_seconds) {}

  DownloadResult Perform(const std::string& url);

 private:
  CURLcode Configure(const std::string& url, curl_slist* headers);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t);
  static int OnRequest(void* self, char*, char*, int, int);
  void StartBody();
  void Fail(DownloadCause cause, std::string reason) { failure_ = DownloadFailure{cause, std::move(reason)}; }

  CURL* curl_;
  const DownloadOptions& options_;
  RunFrontEnd& front_end_;
  ResponseBody body_;
  TransferClock clock_;
  std::optional<DownloadFailure> failure_;     // why a callback stopped the transfer
  bool stopped_ = false;
  bool secure_hop_seen_ = false;  // a request of this transfer went out over https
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
  // An https address is never given up for plain http on the way; OnRequest holds the same
  // line for an http address once a redirect went to https.
  set(CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsAddress(url) ? "https" : "http,https");
  set(CURLOPT_PREREQFUNCTION, &Transfer::OnRequest);
  set(CURLOPT_PREREQDATA, static_cast<void*>(this));
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) set(CURLOPT_CAINFO, options_.ca_file.c_str());
  set(CURLOPT_FAILONERROR, 1L);
  // A stall is no byte for the stall timeout, measured from the last byte by OnProgress. curl's
  // low-speed limit is not used: it averages, and would give up on a slow but living server.
  set(CURLOPT_CONNECTTIMEOUT, options_.stall_timeout_seconds);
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
  if (!headers) return Failed(DownloadCause::kOther, "not enough memory");
  if (const CURLcode code = Configure(url, headers.get()); code != CURLE_OK) {
    return Failed(DownloadCause::kOther, std::string("libcurl refused an option: ") + curl_easy_strerror(code));
  }
  const CURLcode code = curl_easy_perform(curl_);
  if (stopped_) return Interrupted();
  if (failure_) return Failed(*failure_);
  if (code != CURLE_OK) return Failed(DescribeCurlFailure(curl_, code, curl_text_, options_.stall_timeout_seconds));
  try {
    if (!body_.started()) StartBody();  // an empty body never reached OnBody
    body_.Finish();
  } catch (const DownloadError& error) {
    return Failed(error.failure());
  }
  curl_off_t done = 0;
  curl_off_t total = 0;
  curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &done);
  curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  clock_.Report(Count(done), Count(total), true);
  return DownloadResult::Done();
}

// The body's first bytes: the final response is known now.
void Transfer::StartBody() {
  long status = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  body_.Start(status, ContentEncoding(curl_));
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self_pointer) {
  auto& self = *static_cast<Transfer*>(self_pointer);
  const std::size_t length = size * count;
  try {  // nothing may be thrown through libcurl
    if (!self.body_.started()) self.StartBody();
    self.body_.Write({data, length});
    return length;
  } catch (const DownloadError& error) {
    self.failure_ = error.failure();
  } catch (const std::bad_alloc&) {
    self.Fail(DownloadCause::kOther, "not enough memory");
  } catch (const std::exception& error) {
    self.Fail(DownloadCause::kOther, error.what());
  }
  return length == 0 ? 1 : 0;  // any count but `length` stops the transfer
}

int Transfer::OnProgress(void* self_pointer, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto& self = *static_cast<Transfer*>(self_pointer);
  try {
    if (self.front_end_.StopRequested()) {
      self.stopped_ = true;
      return 1;
    }
    // curl calls this at least once a second even when nothing arrives.
    if (self.clock_.Stalled(Count(done))) {
      self.Fail(DownloadCause::kStalled, StallText(self.options_.stall_timeout_seconds));
      return 1;
    }
    self.clock_.Report(Count(done), Count(total), false);
    return 0;
  } catch (const std::exception& error) {
    self.Fail(DownloadCause::kOther, error.what());
    return 1;
  }
}

// Called before each request goes out, the first and every redirect's: once one went over
// https, a plain http one is refused before it is sent.
int Transfer::OnRequest(void* self_pointer, char*, char*, int, int) {
  auto& self = *static_cast<Transfer*>(self_pointer);
  const char* address = nullptr;
  curl_easy_getinfo(self.curl_, CURLINFO_EFFECTIVE_URL, &address);
  const bool secure = address != nullptr && IsHttpsAddress(address);
  if (self.secure_hop_seen_ && !secure) {
    self.Fail(DownloadCause::kRedirect, "a redirect from https to http is not followed");
    return CURL_PREREQFUNC_ABORT;
  }
  self.secure_hop_seen_ = self.secure_hop_seen_ || secure;
  return CURL_PREREQFUNC_OK;
}

}  // namespace

DownloadResult DownloadFile(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const DownloadOptions& options) {
  return DownloadInto(url, destination, front_end, [&](ByteSink& file_sink) {
    const CurlHandle curl(InitializeDownloads() ? curl_easy_init() : nullptr);
    if (!curl) return Failed(DownloadCause::kOther, "libcurl could not be started");
    return Transfer(curl.get(), options, front_end, file_sink).Perform(url);
  });
}

bool InitializeDownloads() {
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return curl_ready;
}

Downloader MakeDownloader(const DownloadOptions& options) {
  return [options](const std::string& url, const std::string& destination, RunFrontEnd& front_end) {
    return DownloadFile(url, destination, front_end, options);
  };
}

}  // namespace orbcat
