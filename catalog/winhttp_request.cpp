/*
 * Prepares and reads WinHTTP requests and hands their results between threads. An address is taken
 * apart once into the parts that connecting and opening a request need. Credentials in the address
 * become a Basic authorization header, and the status callback records why a certificate was
 * refused. Response headers are read by first asking for the size, then fetching. PieceQueue is
 * the bounded meeting point: the transfer thread pushes and blocks while 16 pieces wait, the
 * storing thread pops with a timeout, and Cancel releases a blocked pusher.
 */
#include "winhttp_request.h"

#include <algorithm>
#include <string_view>

#include "win32_paths.h"

namespace orbcat::winhttp {
namespace {

// WinHttpCrackUrl leaves the pointer null for a part the address lacks. That case gives an empty
// string instead of building one from null.
std::wstring Part(const wchar_t* text, DWORD length) { return text == nullptr ? std::wstring() : std::wstring(text, length); }

std::string Base64(std::string_view bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    unsigned group = 0;
    // Up to three bytes are packed into 24 bits, missing bytes as zeros, then split into four
    // 6-bit digits. Only count+1 digits are real, and the rest are '='. Example: "ab" has count 2,
    // giving three digits and one '='. "user:pass" is three full groups, twelve digits with no
    // padding.
    for (std::size_t i = 0; i < 3; ++i) group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U);
    for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kDigits[(group >> (18 - 6 * i)) & 63U] : '=';
  }
  return text;
}

}  // namespace

HopAddress Crack(const std::string& url) {
  const std::wstring wide = win32::WideFromUtf8(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Nonzero lengths with null pointers ask WinHttpCrackUrl to point each part into wide instead of
  // copying. wide must therefore stay alive until the Part calls below.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
  parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    // Empty input, including invalid UTF-8 that WideFromUtf8 turned empty, is reported as an
    // invalid address.
    throw Failure{wide.empty() ? static_cast<DWORD>(ERROR_WINHTTP_INVALID_URL) : GetLastError()};
  }
  HopAddress hop;
  hop.host = Part(parts.lpszHostName, parts.dwHostNameLength);
  hop.host_text = win32::Utf8FromWide(hop.host);
  hop.port = parts.nPort;
  hop.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  hop.path = Part(parts.lpszUrlPath, parts.dwUrlPathLength) + Part(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // An address without a path or query asks for "/".
  if (hop.path.empty()) hop.path = L"/";
  // A user name decides this. An address with a user but no password gives "user:".
  if (parts.dwUserNameLength > 0) {
    hop.user_and_password = win32::Utf8FromWide(Part(parts.lpszUserName, parts.dwUserNameLength)) + ":" +
                            win32::Utf8FromWide(Part(parts.lpszPassword, parts.dwPasswordLength));
  }
  return hop;
}

std::wstring BasicAuthorization(const std::string& user_and_password) {
  return L"Authorization: Basic " + win32::WideFromUtf8(Base64(user_and_password));
}

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* info, DWORD) {
  if (context != 0 && status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && info != nullptr) {
    // context is the address of a std::atomic<DWORD>, and info points at the TLS failure flags.
    // Only the secure-failure status is kept, and a zero context or null info is ignored.
    reinterpret_cast<std::atomic<DWORD>*>(context)->store(*static_cast<DWORD*>(info));
  }
}

std::optional<std::wstring> Header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  // The first call passes no buffer only to learn the size in bytes. Any other outcome, such as a
  // missing header, means no value.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  // On success the size comes back in bytes without the terminating null, so the string is trimmed
  // to it.
  value.resize(size / sizeof(wchar_t));
  return value;
}

DWORD StatusCode(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  // The result is not checked, so a failed query leaves status at 0.
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  return status;
}

bool PieceQueue::Push(Piece piece) {
  std::unique_lock lock(mutex_);
  // Blocks while 16 pieces are queued. A cancel also ends the wait and makes the push fail, so the
  // transfer thread can stop.
  changed_.wait(lock, [&] { return cancelled_.load() || pieces_.size() < kMaxPieces; });
  if (cancelled_.load()) return false;
  pieces_.push_back(std::move(piece));
  changed_.notify_all();
  return true;
}

std::optional<Piece> PieceQueue::Pop(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Returns nullopt when nothing arrives within wait. Pieces already queued can still be popped
  // after Cancel.
  if (!changed_.wait_for(lock, wait, [&] { return !pieces_.empty(); })) return std::nullopt;
  Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  // Wakes a pusher waiting for room.
  changed_.notify_all();
  return piece;
}

void PieceQueue::Cancel() {
  const std::lock_guard lock(mutex_);
  // Stored under the mutex so a pusher cannot test the predicate and then miss this notification.
  cancelled_.store(true);
  changed_.notify_all();
}

}  // namespace orbcat::winhttp
