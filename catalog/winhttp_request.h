// The pieces of a WinHTTP transfer (Windows only): handles that close themselves, an address
// taken apart, the request of one hop, and the bounded hand-over of what a transfer thread
// receives to the thread that stores it.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace orbcat::winhttp {

struct InternetCloser {
  void operator()(HINTERNET handle) const noexcept { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// A WinHTTP call failed with this error number.
struct Failure {
  DWORD error;
};

// One address, taken apart for WinHttpConnect and WinHttpOpenRequest.
struct HopAddress {
  std::wstring host;
  std::string host_text;  // UTF-8, for messages
  int port = 0;
  bool secure = false;
  std::wstring path;              // with the query
  std::string user_and_password;  // "user:password" when the address carries them
};
HopAddress Crack(const std::string& url);  // throws Failure

// "Authorization: Basic dXNlcjpwYXNz" for "user:pass"
std::wstring BasicAuthorization(const std::string& user_and_password);

// WinHTTP's status callback; it keeps what was wrong with a refused certificate in the
// request's context value, an std::atomic<DWORD>.
void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* info, DWORD length);

// Header values of a response.
std::optional<std::wstring> Header(HINTERNET request, DWORD which);
DWORD StatusCode(HINTERNET request);

// What the transfer thread hands over, in order: the final response's headers once, then the
// body in pieces, then the end or an error.
struct Piece {
  enum class Kind { kHeaders, kData, kEnd, kError };
  Kind kind = Kind::kEnd;
  std::string data;            // kData
  long status = 0;             // kHeaders
  std::string encoding;        // kHeaders: Content-Encoding
  std::uint64_t length = 0;    // kHeaders: Content-Length, 0 when not given
  std::exception_ptr error;    // kError: a DownloadError
};

// A queue of at most a few pieces: the transfer thread waits while the storing thread is
// behind, and gives up once the transfer is cancelled.
class PieceQueue {
 public:
  bool Push(Piece piece);  // false once cancelled
  std::optional<Piece> Pop(std::chrono::milliseconds wait);
  void Cancel();
  [[nodiscard]] bool cancelled() const { return cancelled_.load(); }

 private:
  static constexpr std::size_t kMaxPieces = 16;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> pieces_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace orbcat::winhttp
