// WinHTTP's error numbers in the words and causes a failed download is reported with, the same
// as the libcurl downloader uses for the same failures.
#pragma once

#include <string>

#include "download_result.h"

namespace orbcat {

// `host` and `port` are those of the request that failed (after redirects); `secure_flags` are
// the WINHTTP_CALLBACK_STATUS_FLAG_* bits of a TLS failure, 0 when there was none.
DownloadFailure DescribeWinHttpFailure(unsigned long error, const std::string& host, int port,
                                       unsigned long secure_flags, long stall_timeout_seconds);

}  // namespace orbcat
