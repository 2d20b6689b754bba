// libcurl's failure codes in the words and causes a failed download is reported with.
#pragma once

#include <curl/curl.h>

#include <string>

#include "download_body.h"
#include "download_result.h"

namespace orbcat {

// The cause and short words for a transfer on `curl` that ended with `code`; `curl_text` is
// the handle's error buffer. Hosts and ports are named from the address curl was fetching
// (after redirects), never with a user name or password.
DownloadFailure DescribeCurlFailure(CURL* curl, CURLcode code, const char* curl_text, long stall_timeout_seconds);

}  // namespace orbcat
