#include "download_result.h"

#include <algorithm>

namespace orbcat {
namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kMask = "***";

// Replaces the password in the authority text[start, end) ("user:pass@host:port") by kMask and
// returns where the authority now ends. The user information runs to the last '@', so that a
// password holding a raw '@' is hidden whole.
std::size_t MaskPassword(std::string& text, std::size_t start, std::size_t end) {
  const std::string_view authority = std::string_view(text).substr(start, end - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return end;
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return end;  // a user name only: nothing secret
  text.replace(start + colon + 1, at - colon - 1, kMask);
  return end - (at - colon - 1) + kMask.size();
}

}  // namespace

std::string AddressForDisplay(std::string_view url) {
  std::string shown(url);
  const std::size_t scheme_end = shown.find(kSchemeEnd);
  const std::size_t start = scheme_end == std::string::npos ? 0 : scheme_end + kSchemeEnd.size();
  const std::size_t end = std::min(shown.find_first_of("/?#", start), shown.size());
  MaskPassword(shown, start, end);
  return shown;
}

std::string HidePasswords(std::string_view text) {
  std::string shown(text);
  for (std::size_t scheme_end = shown.find(kSchemeEnd); scheme_end != std::string::npos;
       scheme_end = shown.find(kSchemeEnd, scheme_end + kSchemeEnd.size())) {
    const std::size_t start = scheme_end + kSchemeEnd.size();
    // In running text an address also ends at a blank or a quote.
    const std::size_t end = std::min(shown.find_first_of("/?# \t\r\n\"'", start), shown.size());
    MaskPassword(shown, start, end);
  }
  return shown;
}

}  // namespace orbcat
