// What a download ends with, as values: done, interrupted, or failed with a typed cause and the
// reason in words ("HTTP 404", "could not resolve host qor", "not an orbit file").
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orbcat {

// Why a download failed. The window and the command line show the reason text; the cause lets
// code and tests tell failures apart without reading words.
enum class DownloadCause {
  kNoAddress,         // no address to fetch (no source chosen)
  kHttpStatus,        // the server answered with a status outside 2xx, or 206 unasked
  kUnknownHost,       // the host name could not be resolved
  kCouldNotConnect,   // no connection could be made
  kCertificate,       // TLS: the server's certificate or name was not accepted
  kStalled,           // no byte arrived for the stall timeout
  kTruncated,         // the connection closed before the whole body arrived
  kRedirect,          // too many redirects, or a redirect to a refused scheme
  kNotOrbitFile,      // the content is not an astorb.dat file (empty, HTML, still compressed, ...)
  kBadEncoding,       // corrupt gzip data or an unsupported content encoding
  kLocalFile,         // astorb.dat could not be written or replaced here (disk full, read-only)
  kOther,             // anything else the transport reported
};

struct DownloadFailure {
  DownloadCause cause = DownloadCause::kOther;
  std::string reason;  // in words, without a full stop
};

struct DownloadResult {
  enum class Status { kDone, kFailed, kInterrupted };
  Status status = Status::kFailed;
  DownloadFailure failure;  // set when status is kFailed

  static DownloadResult Done() { return {Status::kDone, {}}; }
  static DownloadResult Interrupted() { return {Status::kInterrupted, {}}; }
  static DownloadResult Failed(DownloadCause cause, std::string reason) {
    return {Status::kFailed, {cause, std::move(reason)}};
  }
};

// Raised inside a download (by the inflater, the content check, the file sink) and turned into
// a failed DownloadResult by the downloader; it never leaves the downloader.
class DownloadError : public std::runtime_error {
 public:
  DownloadError(DownloadCause cause, const std::string& reason) : std::runtime_error(reason), cause_(cause) {}
  [[nodiscard]] DownloadCause cause() const noexcept { return cause_; }
  [[nodiscard]] DownloadFailure failure() const { return {cause_, what()}; }

 private:
  DownloadCause cause_;
};

// An address as it may be shown: a password in it becomes "***"
// ("http://user:pass@host/x" -> "http://user:***@host/x"); other addresses stay as they are.
std::string AddressForDisplay(std::string_view url);

// `text` with the password of every address in it ("scheme://user:pass@...") shown as "***".
std::string HidePasswords(std::string_view text);

}  // namespace orbcat
