// Fetching astorb.dat over HTTP(S): with libcurl on Linux (download.cpp), with WinHTTP on
// Windows (download_winhttp.cpp); both share the body's handling (download_body.h).
//
// The body goes through gzip detection and inflation into a temporary file next to the
// destination, which replaces the destination only when the transfer completed and the content's
// first line is an orbit record (orbit_check.h). On any failure the temporary file is removed and
// the old destination is left exactly as it was.
#pragma once

#include <string>

#include "run.h"

namespace orbcat {

inline constexpr long kDefaultStallTimeoutSeconds = 60;
inline constexpr long kMaxRedirects = 10;

struct DownloadOptions {
  // A connection that delivers no byte for this long (connecting included) is given up.
  long stall_timeout_seconds = kDefaultStallTimeoutSeconds;
  // Certificates to trust instead of the system's store; empty: the system's store. Only tests
  // set it (to trust their own throw-away certificate); verification itself is always on.
  // libcurl only: WinHTTP always takes the Windows certificate store.
  std::string ca_file;
};

// Fetches `url` into `destination` as described above. Redirects are followed (at most 10,
// http and https only, never from https back to http), TLS certificates and host names are
// verified, proxies come from the usual environment variables (on Windows: the system's proxy
// settings). A status other than 2xx (or a
// 206 that was not asked for), no byte for the stall timeout, a body shorter than its announced
// length, corrupt gzip data, or content that is not an orbit file are failures; the result
// gives the cause and the reason in words, with any password in an address shown as "***".
// Progress goes to front_end.ReportProgress; when front_end.StopRequested() turns true the
// transfer stops and the result is kInterrupted.
DownloadResult DownloadFile(const std::string& url, const std::string& destination, RunFrontEnd& front_end,
                            const DownloadOptions& options = {});

// Sets libcurl up once for the process (WinHTTP needs nothing). DownloadFile calls it too, but a
// program that downloads on a worker thread calls it first on its main thread, as libcurl asks.
bool InitializeDownloads();

// DownloadFile with these options, in the form the run takes.
Downloader MakeDownloader(const DownloadOptions& options);
#ifndef _WIN32
inline Downloader MakeCurlDownloader(const DownloadOptions& options) { return MakeDownloader(options); }
#endif

}  // namespace orbcat
