/*
 * Turns a WinHTTP or socket error number from a failed download into a DownloadFailure: a cause
 * for the caller to act on, plus a message. Known numbers get fixed words, naming the host or host
 * and port where that helps. Certificate failures are explained from the TLS flags when one of
 * four known flags is set. Anything else falls back to the system's text for the number, looked up
 * first in winhttp.dll's own message table.
 */
#include "winhttp_failure.h"

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include "download_body.h"
#include "win32_paths.h"

namespace orbcat {
namespace {

// WinHTTP's own words for its error, or its number where the system has no words for it.
std::string WinHttpWords(unsigned long error) {
  wchar_t* words = nullptr;
  // ALLOCATE_BUFFER makes the call allocate the text and store its pointer in words, which is why
  // the pointer's address is passed. LocalFree releases it below.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                          FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      GetModuleHandleW(L"winhttp.dll"), error, 0, reinterpret_cast<wchar_t*>(&words),
                                      0, nullptr);
  std::string text = length > 0 ? win32::Utf8FromWide({words, length}) : std::string();
  if (words != nullptr) LocalFree(words);
  // Trailing line breaks, spaces and full stops are trimmed so the text can sit inside a longer
  // message. Example: "Text.\r\n" becomes "Text".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // When no text is found, error 12345 gives "WinHTTP error 12345".
  return text.empty() ? "WinHTTP error " + std::to_string(error) : text;
}

// What was wrong with the certificate, from the flags of the TLS failure.
std::string CertificateProblem(unsigned long flags, unsigned long error) {
  // Only the first set flag in this order is named. A certificate that is both untrusted and
  // expired is reported as untrusted.
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) != 0) return "issued by an authority that is not trusted";
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) != 0) return "issued for another host name";
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) != 0) return "expired or not yet valid";
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) != 0) return "revoked";
  return WinHttpWords(error);
}

}  // namespace

DownloadFailure DescribeWinHttpFailure(unsigned long error, const std::string& host, int port,
                                       unsigned long secure_flags, long stall_timeout_seconds) {
  using enum DownloadCause;
  // Host and port joined with a colon, used in the messages where the connection itself failed.
  const std::string address = host + ":" + std::to_string(port);
  switch (error) {
    // WinHTTP's time limits are the stall timeout; Wine reports the socket's own timeout.
    case ERROR_WINHTTP_TIMEOUT:
    // Both numbers give the stall cause, and the text comes from the configured timeout, not from
    // the error.
    case WSAETIMEDOUT: return {kStalled, StallText(stall_timeout_seconds)};
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return {kUnknownHost, "could not resolve host " + host};
    case ERROR_WINHTTP_CANNOT_CONNECT: return {kCouldNotConnect, "could not connect to " + address};
    // A connection lost midway and a server closing without an answer are both treated as a
    // truncated file.
    case ERROR_WINHTTP_CONNECTION_ERROR: return {kTruncated, "the connection closed before the whole file arrived"};
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return {kTruncated, "the server closed the connection without an answer"};
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return {kOther, "only http and https addresses are fetched"};
    case ERROR_WINHTTP_INVALID_URL: return {kOther, "the address is not valid"};
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      // Every certificate error number goes through CertificateProblem, so the flags decide the
      // words. With no known flag set, the error's own text is used.
      return {kCertificate, "the server's certificate was not accepted: " + CertificateProblem(secure_flags, error)};
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      // A failed TLS handshake without a certificate verdict is reported as no connection, with
      // the system's words added.
      return {kCouldNotConnect, "no secure connection to " + address + ": " + WinHttpWords(error)};
    case ERROR_NOT_ENOUGH_MEMORY: return {kOther, "not enough memory"};
    default: return {kOther, WinHttpWords(error)};
  }
}

}  // namespace orbcat
