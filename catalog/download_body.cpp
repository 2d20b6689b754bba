#include "download_body.h"

#include <algorithm>
#include <cctype>

#include "run_error.h"

namespace orbcat {

std::string StallText(long stall_timeout_seconds) {
  return "connection stalled for " + std::to_string(stall_timeout_seconds) + " s";
}

bool IsHttpsAddress(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  return url.size() >= kHttps.size() && std::equal(kHttps.begin(), kHttps.end(), url.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

std::string SchemeOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

std::string ResolveLocation(const std::string& base, const std::string& location) {
  if (!SchemeOf(location).empty()) return location;
  const std::size_t authority = base.find("://") + 3;
  if (location.starts_with("//")) return base.substr(0, authority - 2) + location;
  const std::size_t path = base.find('/', authority);
  const std::string origin = base.substr(0, path);
  if (location.starts_with("/")) return origin + location;
  const std::string base_path = path == std::string::npos ? "/" : base.substr(path, base.find_first_of("?#", path) - path);
  return origin + base_path.substr(0, base_path.rfind('/') + 1) + location;
}

std::string NormalizedEncoding(std::string_view header_value) {
  std::string value(header_value);
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

void OrbitFileSink::Write(std::string_view bytes) {
  if (!checked_) {
    first_line_.Feed(bytes);
    if (first_line_.Full()) Check();
  }
  Store([&] { writer_.Append(bytes.data(), bytes.size()); });
}

void OrbitFileSink::Finish() {
  if (!checked_) Check();
  Store([&] { writer_.Flush(); });
}

void OrbitFileSink::Check() {
  checked_ = true;
  if (std::string rejection = OrbitFileRejection(first_line_.Start()); !rejection.empty()) {
    throw DownloadError(DownloadCause::kNotOrbitFile, rejection);
  }
}

// Runs a write and names the destination in the error a failed one raises.
void OrbitFileSink::Store(const std::function<void()>& write) {
  try {
    write();
  } catch (const RunError& error) {
    throw DownloadError(DownloadCause::kLocalFile, "cannot write " + destination_ + ": " + error.what());
  }
}

void ResponseBody::Start(long status, std::string_view content_encoding) {
  if (status == 206) {  // no range was asked for: this is a piece of the file, not the file
    throw DownloadError(DownloadCause::kHttpStatus, "HTTP 206 (partial content) was not asked for");
  }
  if (status < 200 || status > 299) throw DownloadError(DownloadCause::kHttpStatus, "HTTP " + std::to_string(status));
  file_gzip_.emplace(file_sink_, false);
  entry_ = &*file_gzip_;
  const std::string encoding = NormalizedEncoding(content_encoding);
  if (encoding == "gzip" || encoding == "x-gzip") {
    transfer_gzip_.emplace(*file_gzip_, true);
    entry_ = &*transfer_gzip_;
  } else if (!encoding.empty() && encoding != "identity") {
    throw DownloadError(DownloadCause::kBadEncoding, "unsupported content encoding '" + encoding + "'");
  }
}

bool TransferClock::Stalled(std::uint64_t done) {
  const Clock::time_point now = Clock::now();
  if (done != last_done_) {
    last_done_ = done;
    last_arrival_ = now;
    return false;
  }
  return now - last_arrival_ >= stall_timeout_;
}

void TransferClock::Report(std::uint64_t done, std::uint64_t total, bool always) {
  constexpr auto kProgressInterval = std::chrono::milliseconds(100);
  const Clock::time_point now = Clock::now();
  if (!always && now - last_report_ < kProgressInterval) return;
  last_report_ = now;
  front_end_.ReportProgress({RunStage::kDownload, done, total, 0});
}

DownloadResult DownloadInto(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const BodyTransfer& transfer) {
  if (url.empty()) return DownloadResult::Failed(DownloadCause::kNoAddress, "no download address");
  DownloadResult result = DownloadResult::Done();
  try {
    ReplacementFile file(destination);  // refuses a read-only destination before any traffic
    OrbitFileSink sink(file, destination);
    result = transfer(sink);
    if (result.status == DownloadResult::Status::kDone) {
      if (front_end.StopRequested()) return DownloadResult::Interrupted();
      file.Commit();
    }
  } catch (const RunError& error) {  // the temporary file is gone by now; the old file is untouched
    result = DownloadResult::Failed(DownloadCause::kLocalFile, "cannot replace " + destination + ": " + error.what());
  }
  // The address may carry a password, and some words come from the transport.
  result.failure.reason = HidePasswords(result.failure.reason);
  return result;
}

}  // namespace orbcat
