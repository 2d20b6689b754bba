// Fetching astorb.dat with WinHTTP, Windows' own HTTP client: the system's proxy settings and
// certificate store, TLS always verified, redirects followed here, hop by hop, under the same
// rules as on Linux. WinHTTP's blocking calls run on a transfer thread of their own; the run's
// thread stores what arrives and, between pieces, checks for a stop request and the stall rule,
// so that neither waits for a call that hangs. A stop or a stall closes the request, which ends
// the call under way.
#include <algorithm>
#include <string_view>
#include <thread>

#include "download.h"
#include "download_body.h"
#include "orbcat_version.h"
#include "win32_paths.h"
#include "winhttp_failure.h"
#include "winhttp_request.h"

namespace orbcat {
namespace {

using winhttp::Failure;
using winhttp::HopAddress;
using winhttp::Internet;
using winhttp::Piece;

constexpr auto kWaitSlice = std::chrono::milliseconds(100);
constexpr DWORD kReadSize = 256 * 1024;
constexpr const wchar_t* kUserAgent = L"orbcat/" ORBCAT_VERSION_TEXT;

struct Stopped {};

// The session with the system's proxy settings: the automatic ones (Windows 8.1 and later), or
// else those set for WinHTTP. WinHTTP's own time limits are the stall timeout: each receive
// waits at most that long for its first byte, which is the stall rule itself.
Internet OpenSession(long stall_timeout_seconds) {
  HINTERNET session = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) {
    session = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (session == nullptr) throw Failure{GetLastError()};
  Internet owned(session);
  WinHttpSetStatusCallback(session, winhttp::OnStatus, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
  const int limit_ms = static_cast<int>(stall_timeout_seconds * 1000);
  WinHttpSetTimeouts(session, limit_ms, limit_ms, limit_ms, limit_ms);
  return owned;
}

// The transfer thread: sends each request, follows redirects, and hands the final response's
// headers and body over as pieces. Every failure becomes a DownloadError piece.
class Fetcher {
 public:
  Fetcher(std::string url, const DownloadOptions& options) : url_(std::move(url)), options_(options) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Fetcher() {
    Cancel();
    thread_.join();
  }
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  [[nodiscard]] winhttp::PieceQueue& pieces() { return pieces_; }

  // Ends the transfer: the call under way fails, and no piece is taken any more.
  void Cancel() {
    pieces_.Cancel();
    const std::lock_guard lock(request_mutex_);
    if (request_ != nullptr) WinHttpCloseHandle(request_);
    request_ = nullptr;
  }

 private:
  void Run();
  std::optional<std::string> Hop(HINTERNET session, const std::string& url);
  HINTERNET OpenRequest(HINTERNET connection, const HopAddress& hop);
  void CloseRequest(HINTERNET request);
  void Send(HINTERNET request, const HopAddress& hop);
  std::string NextAddress(HINTERNET request, const std::string& url);
  void ReadBody(HINTERNET request);

  std::string url_;
  const DownloadOptions& options_;
  winhttp::PieceQueue pieces_;
  std::mutex request_mutex_;
  HINTERNET request_ = nullptr;  // the request under way; closed by Cancel or when done
  std::atomic<DWORD> secure_flags_{0};
  std::string host_;
  int port_ = 0;
  bool secure_hop_seen_ = false;
  int redirects_ = 0;
  std::thread thread_;
};

void Fetcher::Run() {
  try {
    const Internet session = OpenSession(options_.stall_timeout_seconds);
    std::optional<std::string> next = url_;
    while (next && !pieces_.cancelled()) next = Hop(session.get(), *next);
  } catch (const Failure& failure) {
    const DownloadFailure described =
        DescribeWinHttpFailure(failure.error, host_, port_, secure_flags_.load(), options_.stall_timeout_seconds);
    pieces_.Push({Piece::Kind::kError, {}, 0, {}, 0, std::make_exception_ptr(DownloadError(described.cause, described.reason))});
  } catch (const DownloadError&) {
    pieces_.Push({Piece::Kind::kError, {}, 0, {}, 0, std::current_exception()});
  } catch (const std::exception& error) {
    pieces_.Push({Piece::Kind::kError, {}, 0, {}, 0, std::make_exception_ptr(DownloadError(DownloadCause::kOther, error.what()))});
  }
}

// One request: the address of the next one for a redirect, nothing once the body is handed over.
std::optional<std::string> Fetcher::Hop(HINTERNET session, const std::string& url) {
  const HopAddress hop = winhttp::Crack(url);
  host_ = hop.host_text;
  port_ = hop.port;
  secure_hop_seen_ = secure_hop_seen_ || hop.secure;
  const Internet connection(WinHttpConnect(session, hop.host.c_str(), static_cast<INTERNET_PORT>(hop.port), 0));
  if (!connection) throw Failure{GetLastError()};
  HINTERNET request = OpenRequest(connection.get(), hop);
  try {
    Send(request, hop);
    const DWORD status = winhttp::StatusCode(request);
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (redirect && winhttp::Header(request, WINHTTP_QUERY_LOCATION)) {
      std::string next = NextAddress(request, url);
      CloseRequest(request);
      return next;
    }
    const std::optional<std::wstring> length = winhttp::Header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    const std::optional<std::wstring> encoding = winhttp::Header(request, WINHTTP_QUERY_CONTENT_ENCODING);
    pieces_.Push({Piece::Kind::kHeaders, {}, static_cast<long>(status), encoding ? win32::Utf8FromWide(*encoding) : "",
                  length ? std::wcstoull(length->c_str(), nullptr, 10) : 0, nullptr});
    ReadBody(request);
  } catch (...) {
    CloseRequest(request);
    throw;
  }
  CloseRequest(request);
  return std::nullopt;
}

HINTERNET Fetcher::OpenRequest(HINTERNET connection, const HopAddress& hop) {
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", hop.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, hop.secure ? WINHTTP_FLAG_SECURE : 0);
  if (request == nullptr) throw Failure{GetLastError()};
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&secure_flags_);
  WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  // The session's limits again, and the one for the response's headers, which WinHTTP (and
  // Wine) do not take from the session.
  DWORD limit_ms = static_cast<DWORD>(options_.stall_timeout_seconds * 1000);
  WinHttpSetTimeouts(request, static_cast<int>(limit_ms), static_cast<int>(limit_ms), static_cast<int>(limit_ms),
                     static_cast<int>(limit_ms));
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &limit_ms, sizeof limit_ms);
  // Redirects and decompression are WinHTTP's to do only when asked; neither is asked.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
  const std::lock_guard lock(request_mutex_);
  if (pieces_.cancelled()) {
    WinHttpCloseHandle(request);
    throw Failure{ERROR_WINHTTP_OPERATION_CANCELLED};
  }
  request_ = request;
  return request;
}

void Fetcher::CloseRequest(HINTERNET request) {
  const std::lock_guard lock(request_mutex_);
  if (request_ == request) WinHttpCloseHandle(request);
  request_ = nullptr;
}

void Fetcher::Send(HINTERNET request, const HopAddress& hop) {
  std::wstring headers = L"Accept-Encoding: gzip\r\n";
  if (!hop.user_and_password.empty()) headers += winhttp::BasicAuthorization(hop.user_and_password) + L"\r\n";
  if (!WinHttpSendRequest(request, headers.c_str(), static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request, nullptr)) {
    throw Failure{GetLastError()};
  }
}

// The redirect rules: http and https only, never from https back to http, at most 10.
std::string Fetcher::NextAddress(HINTERNET request, const std::string& url) {
  std::string next = ResolveLocation(url, win32::Utf8FromWide(*winhttp::Header(request, WINHTTP_QUERY_LOCATION)));
  const std::string scheme = SchemeOf(next);
  if (scheme != "http" && scheme != "https") {
    throw DownloadError(DownloadCause::kRedirect, "a redirect to " + scheme + " is not followed (only http and https)");
  }
  if (secure_hop_seen_ && scheme == "http") {
    throw DownloadError(DownloadCause::kRedirect, "a redirect from https to http is not followed");
  }
  if (++redirects_ > kMaxRedirects) {
    throw DownloadError(DownloadCause::kRedirect, "more than " + std::to_string(kMaxRedirects) + " redirects");
  }
  return next;
}

void Fetcher::ReadBody(HINTERNET request) {
  std::string buffer(kReadSize, '\0');
  for (;;) {
    // Asking first how much has arrived makes the read return at once with what is there;
    // a read for more may wait to fill its buffer, and a slow server would look stalled.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) throw Failure{GetLastError()};
    DWORD got = 0;
    if (available > 0 && !WinHttpReadData(request, buffer.data(), std::min(available, kReadSize), &got)) {
      throw Failure{GetLastError()};
    }
    if (got == 0) break;
    if (!pieces_.Push({Piece::Kind::kData, buffer.substr(0, got), 0, {}, 0, nullptr})) return;
  }
  pieces_.Push({Piece::Kind::kEnd, {}, 0, {}, 0, nullptr});
}

// The run's side: stores the pieces, reports progress, watches for a stop and a stall.
class Transfer {
 public:
  Transfer(const DownloadOptions& options, RunFrontEnd& front_end, ByteSink& file_sink)
      : options_(options), front_end_(front_end), body_(file_sink), clock_(front_end, options.stall_timeout_seconds) {}

  DownloadResult Perform(const std::string& url);

 private:
  bool Take(Piece& piece);  // true at the end
  void CheckWhileWaiting();

  const DownloadOptions& options_;
  RunFrontEnd& front_end_;
  ResponseBody body_;
  TransferClock clock_;
  std::uint64_t received_ = 0;
  std::uint64_t announced_ = 0;  // Content-Length; 0 when not given
};

DownloadResult Transfer::Perform(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") {
    return DownloadResult::Failed(DownloadCause::kOther, "only http and https addresses are fetched");
  }
  Fetcher fetcher(url, options_);
  try {
    for (;;) {
      std::optional<Piece> piece = fetcher.pieces().Pop(kWaitSlice);
      if (!piece) {
        CheckWhileWaiting();
      } else if (Take(*piece)) {
        return DownloadResult::Done();
      }
    }
  } catch (const Stopped&) {
    fetcher.Cancel();
    return DownloadResult::Interrupted();
  } catch (const DownloadError& error) {
    fetcher.Cancel();
    return DownloadResult::Failed(error.cause(), error.what());
  }
}

bool Transfer::Take(Piece& piece) {
  switch (piece.kind) {
    case Piece::Kind::kHeaders:
      announced_ = piece.length;
      body_.Start(piece.status, piece.encoding);
      return false;
    case Piece::Kind::kData:
      received_ += piece.data.size();
      body_.Write(piece.data);
      if (front_end_.StopRequested()) throw Stopped{};
      (void)clock_.Stalled(received_);  // notes the arrival
      clock_.Report(received_, announced_, false);
      return false;
    case Piece::Kind::kEnd:
      if (announced_ > 0 && received_ < announced_) {
        throw DownloadError(DownloadCause::kTruncated, "the connection closed before the whole file arrived");
      }
      body_.Finish();
      clock_.Report(received_, announced_, true);
      return true;
    case Piece::Kind::kError: std::rethrow_exception(piece.error);
  }
  return false;
}

void Transfer::CheckWhileWaiting() {
  if (front_end_.StopRequested()) throw Stopped{};
  if (clock_.Stalled(received_)) throw DownloadError(DownloadCause::kStalled, StallText(options_.stall_timeout_seconds));
  clock_.Report(received_, announced_, false);
}

}  // namespace

// The certificate store is Windows' own; DownloadOptions::ca_file is for the libcurl downloader.
DownloadResult DownloadFile(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const DownloadOptions& options) {
  return DownloadInto(url, destination, front_end, [&](ByteSink& file_sink) {
    return Transfer(options, front_end, file_sink).Perform(url);
  });
}

bool InitializeDownloads() { return true; }  // WinHTTP needs no process-wide setup

Downloader MakeDownloader(const DownloadOptions& options) {
  return [options](const std::string& url, const std::string& destination, RunFrontEnd& front_end) {
    return DownloadFile(url, destination, front_end, options);
  };
}

}  // namespace orbcat
