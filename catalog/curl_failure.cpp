#include "curl_failure.h"

#include <memory>
#include <string_view>

#include "download.h"

namespace orbcat {
namespace {

std::string WithCurlText(const std::string& words, const char* curl_text) {
  return curl_text[0] == '\0' ? words : words + ": " + curl_text;
}

// A part of the address being fetched (after redirects): the scheme, the host, or the port
// with the scheme's default filled in.
std::string CurrentAddressPart(CURL* curl, CURLUPart part) {
  const char* address = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &address) != CURLE_OK || address == nullptr) return "?";
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  char* value = nullptr;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, address, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(parsed.get(), part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK) {
    return "?";
  }
  std::string text = value;
  curl_free(value);
  return text;
}

// curl names the proxy it could not resolve only in its words ("Could not resolve proxy: NAME").
std::string ProxyName(const char* curl_text) {
  const std::string_view text = curl_text;
  const std::size_t colon = text.rfind(": ");
  return colon == std::string_view::npos ? "(from the environment)" : std::string(text.substr(colon + 2));
}

// curl refused an address for its scheme: the first address (not http or https), a redirect
// to another scheme, or one from https to http.
DownloadFailure DescribeRefusedAddress(CURL* curl) {
  long redirects = 0;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
  const std::string scheme = CurrentAddressPart(curl, CURLUPART_SCHEME);
  if (redirects == 0) return {DownloadCause::kOther, "only http and https addresses are fetched"};
  if (scheme == "http") return {DownloadCause::kRedirect, "a redirect from https to http is not followed"};
  return {DownloadCause::kRedirect, "a redirect to " + scheme + " is not followed (only http and https)"};
}

std::string HostAndPort(CURL* curl) {
  return CurrentAddressPart(curl, CURLUPART_HOST) + ":" + CurrentAddressPart(curl, CURLUPART_PORT);
}

}  // namespace

DownloadFailure DescribeCurlFailure(CURL* curl, CURLcode code, const char* curl_text, long stall_timeout_seconds) {
  using enum DownloadCause;
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      return {kHttpStatus, "HTTP " + std::to_string(status)};
    }
    // Only the connect timeout is set; a stall later on is caught by the progress check.
    case CURLE_OPERATION_TIMEDOUT: return {kStalled, StallText(stall_timeout_seconds)};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: return {kTruncated, "the connection closed before the whole file arrived"};
    case CURLE_GOT_NOTHING: return {kTruncated, "the server closed the connection without an answer"};
    case CURLE_TOO_MANY_REDIRECTS: return {kRedirect, "more than " + std::to_string(kMaxRedirects) + " redirects"};
    case CURLE_UNSUPPORTED_PROTOCOL: return DescribeRefusedAddress(curl);
    case CURLE_URL_MALFORMAT: return {kOther, "the address is not valid"};
    case CURLE_PEER_FAILED_VERIFICATION:
      return {kCertificate, WithCurlText("the server's certificate was not accepted", curl_text)};
    case CURLE_SSL_CONNECT_ERROR:
      return {kCouldNotConnect, WithCurlText("no secure connection to " + HostAndPort(curl), curl_text)};
    case CURLE_COULDNT_CONNECT: return {kCouldNotConnect, "could not connect to " + HostAndPort(curl)};
    case CURLE_COULDNT_RESOLVE_HOST:
      return {kUnknownHost, "could not resolve host " + CurrentAddressPart(curl, CURLUPART_HOST)};
    case CURLE_COULDNT_RESOLVE_PROXY: return {kUnknownHost, "could not resolve proxy " + ProxyName(curl_text)};
    case CURLE_BAD_CONTENT_ENCODING: return {kBadEncoding, WithCurlText("bad content encoding", curl_text)};
    default: return {kOther, WithCurlText(curl_easy_strerror(code), curl_text)};
  }
}

}  // namespace orbcat
