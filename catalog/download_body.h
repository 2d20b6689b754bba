// What every downloader (libcurl on Linux, WinHTTP on Windows) does with a response, whatever
// carries it: the status and encoding check, gzip inflation, the orbit-file check, the writing
// into a temporary file that replaces astorb.dat only when all is well, the stall rule and the
// progress reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "download_result.h"
#include "gzip_stream.h"
#include "orbit_check.h"
#include "run.h"
#include "text_files.h"

namespace orbcat {

// "connection stalled for N s"
std::string StallText(long stall_timeout_seconds);

// Whether an address starts with "https://" (in any case).
bool IsHttpsAddress(std::string_view url);

// The scheme of an address in lower case ("ftp" for "FTP://x"), empty when it has none.
std::string SchemeOf(std::string_view url);

// A redirect's Location made absolute against the address it answered ("/b" against
// "http://h:1/a/x" is "http://h:1/b", "y" is "http://h:1/a/y", "//g/z" is "http://g/z").
std::string ResolveLocation(const std::string& base, const std::string& location);

// A Content-Encoding header's value in lower case without surrounding blanks.
std::string NormalizedEncoding(std::string_view header_value);

// The plain bytes on their way into the temporary file, buffered into few large writes. The
// first line decides whether the content is an orbit file at all; content that is not stops
// the transfer as soon as that is known.
class OrbitFileSink final : public ByteSink {
 public:
  OrbitFileSink(ReplacementFile& file, std::string destination) : writer_(file), destination_(std::move(destination)) {}

  void Write(std::string_view bytes) override;
  void Finish() override;

 private:
  void Check();
  void Store(const std::function<void()>& write);

  BufferedWriter writer_;
  std::string destination_;
  FirstLineCollector first_line_;
  bool checked_ = false;
};

// The body of the final response: its status and Content-Encoding decide, at its first byte,
// whether it is taken at all and how it is decoded (transfer gzip, then a .gz file served as it
// is, then the plain bytes into `file_sink`).
class ResponseBody {
 public:
  explicit ResponseBody(ByteSink& file_sink) : file_sink_(file_sink) {}

  // Throws DownloadError for a status outside 2xx, a 206 (no range is ever asked for) and an
  // encoding other than gzip or identity.
  void Start(long status, std::string_view content_encoding);
  [[nodiscard]] bool started() const { return entry_ != nullptr; }
  void Write(std::string_view bytes) { entry_->Write(bytes); }
  void Finish() { entry_->Finish(); }

 private:
  ByteSink& file_sink_;
  std::optional<GzipDetector> file_gzip_;      // a .gz file served as it is
  std::optional<GzipDetector> transfer_gzip_;  // Content-Encoding: gzip
  ByteSink* entry_ = nullptr;
};

// Progress reports at most every 100 ms, and the stall rule: no byte for the stall timeout,
// measured from the last byte that arrived.
class TransferClock {
 public:
  TransferClock(RunFrontEnd& front_end, long stall_timeout_seconds)
      : front_end_(front_end), stall_timeout_(stall_timeout_seconds) {}

  // Takes the byte count so far; true when it has not grown for the stall timeout.
  [[nodiscard]] bool Stalled(std::uint64_t done);
  void Report(std::uint64_t done, std::uint64_t total, bool always);

 private:
  using Clock = std::chrono::steady_clock;
  RunFrontEnd& front_end_;
  std::chrono::seconds stall_timeout_;
  Clock::time_point last_report_{};
  std::uint64_t last_done_ = 0;
  Clock::time_point last_arrival_ = Clock::now();
};

// Fetches through `transfer`, which writes the body into the sink it is given and returns how
// the transfer ended. The sink leads into a temporary file next to `destination` that replaces
// it only when the transfer is done and no stop was asked for; any password in the reason of a
// failure is shown as "***".
using BodyTransfer = std::function<DownloadResult(ByteSink& file_sink)>;
DownloadResult DownloadInto(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const BodyTransfer& transfer);

}  // namespace orbcat
