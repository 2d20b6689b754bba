#include "settings.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <filesystem>
#include <iterator>

#include "os_calls.h"
#include "run_error.h"
#include "text_files.h"

namespace orbcat {
namespace {

enum class Field { kPublisherUrl, kMirrorHost, kLink1, kLink2, kStallTimeout };
constexpr std::size_t kFieldCount = 5;

struct KeyEntry {
  std::string_view section;
  std::string_view key;
  Field field;
};

// Every key the file may hold, by section. The stall timeout is a download matter, but it is
// accepted under [sources] too, where the addresses it applies to are.
constexpr KeyEntry kKeys[] = {
    {"sources", "publisher_url", Field::kPublisherUrl},
    {"sources", "mirror_host", Field::kMirrorHost},
    {"sources", "stall_timeout_seconds", Field::kStallTimeout},
    {"links", "link1", Field::kLink1},
    {"links", "link2", Field::kLink2},
    {"download", "stall_timeout_seconds", Field::kStallTimeout},
};

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line without a comment that follows its content: one starts at a ';' or '#' after a blank.
// A ';' or '#' right after other text stays in it ("http://qor/page#top"); no value can hold a
// blank, so no value is cut short.
std::string_view WithoutTrailingComment(std::string_view line) {
  for (std::size_t index = 1; index < line.size(); ++index) {
    if ((line[index] == ';' || line[index] == '#') && IsBlank(line[index - 1])) return Trim(line.substr(0, index));
  }
  return line;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool IsKnownSection(std::string_view name) {
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const KeyEntry& entry) { return entry.section == name; });
}

const KeyEntry* FindKey(std::string_view section, std::string_view key) {
  const auto found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const KeyEntry& entry) { return entry.section == section && entry.key == key; });
  return found == std::end(kKeys) ? nullptr : found;
}

// Stores `value` into its field, or gives the reason it is refused.
std::string Apply(Field field, std::string_view value, Settings& settings) {
  switch (field) {
    case Field::kPublisherUrl:
    case Field::kLink1:
    case Field::kLink2: {
      if (std::string problem = WebAddressProblem(value); !problem.empty()) return problem;
      std::string& target = field == Field::kPublisherUrl ? settings.publisher_url
                            : field == Field::kLink1      ? settings.link1
                                                          : settings.link2;
      target = value;
      return {};
    }
    case Field::kMirrorHost:
      if (std::string problem = HostProblem(value); !problem.empty()) return problem;
      settings.mirror_host = value;
      return {};
    case Field::kStallTimeout:
      if (std::string problem = StallTimeoutProblem(value); !problem.empty()) return problem;
      settings.stall_timeout_seconds = *ParseStallTimeout(value);
      return {};
  }
  return {};
}

class SettingsParser {
 public:
  SettingsParser(const std::string& file_name, Settings defaults)
      : file_name_(file_name), settings_(std::move(defaults)) {}

  void Line(std::string_view raw_line) {
    ++line_number_;
    const std::string_view trimmed = Trim(raw_line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return;
    const std::string_view line = WithoutTrailingComment(trimmed);
    if (line.front() == '[') return SectionHeader(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail("expected key = value");
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (section_.empty()) Fail("'" + key + "' comes before any [section]");
    const KeyEntry* entry = FindKey(section_, key);
    if (entry == nullptr) Fail("unknown key '" + key + "' in [" + section_ + "]");
    int& set_on_line = set_on_line_[static_cast<std::size_t>(entry->field)];
    if (set_on_line != 0) Fail(key + " is already set on line " + std::to_string(set_on_line));
    set_on_line = line_number_;
    if (std::string problem = Apply(entry->field, value, settings_); !problem.empty()) {
      Fail(key + " '" + std::string(value) + "' " + problem);
    }
  }

  Settings Result() { return std::move(settings_); }

 private:
  void SectionHeader(std::string_view line) {
    if (line.size() < 3 || line.back() != ']') Fail("malformed section header");
    section_ = Lower(Trim(line.substr(1, line.size() - 2)));
    if (!IsKnownSection(section_)) Fail("unknown section [" + section_ + "]");
  }

  [[noreturn]] void Fail(const std::string& why) const {
    throw RunError(ErrorKind::kInvalidInput, file_name_ + " line " + std::to_string(line_number_) + ": " + why);
  }

  const std::string& file_name_;
  Settings settings_;
  std::string section_;
  int line_number_ = 0;
  std::array<int, kFieldCount> set_on_line_{};  // by Field: the line that set it, 0 when none did
};

[[noreturn]] void FailToRead(const std::string& path, const std::string& why) {
  throw RunError(ErrorKind::kFile, path + ": " + why);
}

// Whether there is a settings file at `path` to read. Throws for one that is there but is no
// regular file, before anything opens it: opening a FIFO would wait for a writer, and a folder
// or a device holds no settings. A link that leads nowhere is a file the user meant but lacks.
bool SettingsFileExists(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_type type = fs::status(FsPath(path), error).type();
  if (type == fs::file_type::not_found) {
    std::error_code link_error;
    if (fs::symlink_status(FsPath(path), link_error).type() == fs::file_type::symlink) {
      FailToRead(path, IoErrorText(io_error::kFileNotFound));
    }
    return false;
  }
  if (error) FailToRead(path, IoErrorTextFromPlatform(error.value()));
  if (type != fs::file_type::regular) FailToRead(path, IoErrorText(io_error::kAccessDenied));
  return true;
}

// The whole of a small text file.
std::string ReadWholeFile(const std::string& path) {
  InputFile input(path);
  std::string text;
  char buffer[4096];
  while (const std::size_t got = input.Read(buffer, sizeof buffer)) text.append(buffer, got);
  input.Close();
  return text;
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& file_name, Settings defaults) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark some editors write
  SettingsParser parser(file_name, std::move(defaults));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    parser.Line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return parser.Result();
}

Settings LoadSettings(const std::string& folder) {
  const std::string path = folder + kSettingsFileName;
  if (!SettingsFileExists(path)) return Settings{};
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const RunError& error) {
    FailToRead(path, error.what());
  }
  return ParseSettings(text, path);
}

std::string WebAddressProblem(std::string_view url) {
  const std::string lower = Lower(url.substr(0, 8));
  const std::size_t scheme = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  const bool has_host = scheme != 0 && url.size() > scheme && url[scheme] != '/';
  const bool plain = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
  return has_host && plain ? std::string() : "is not an http or https address";
}

namespace {

constexpr const char* kNotAHost = "is not a host name (a host with an optional port, like qor or 127.0.0.1:8080)";
constexpr const char* kNotAPort = "has a port that is not a whole number from 1 to 65535";

bool IsHostName(std::string_view name) {
  const auto allowed = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; };
  return !name.empty() && std::all_of(name.begin(), name.end(), allowed);
}

// The text between the brackets of "[::1]": hex digits, dots (an IPv4 tail) and 2 to 7 colons.
bool IsIpv6Address(std::string_view address) {
  const auto allowed = [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; };
  const auto colons = std::count(address.begin(), address.end(), ':');
  return colons >= 2 && colons <= 7 && std::all_of(address.begin(), address.end(), allowed);
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (const char digit : port) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

// A host is a name or IPv4 address, or an IPv6 address in brackets, each with an optional
// ":port". A port that no connection can use (empty, 0, beyond 65535, not digits) is refused
// here, where it is a bad setting, rather than later as a failed download.
std::string HostProblem(std::string_view host) {
  std::string_view rest = host;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || !IsIpv6Address(host.substr(1, close - 1))) return kNotAHost;
    rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return kNotAHost;
  } else {
    const std::size_t colon = host.find(':');
    if (!IsHostName(host.substr(0, colon))) return kNotAHost;
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
    if (rest.find(':', 1) != std::string_view::npos) return kNotAHost;  // an IPv6 address needs brackets
  }
  if (!rest.empty() && !IsPort(rest.substr(1))) return kNotAPort;
  return {};
}

std::optional<long> ParseStallTimeout(std::string_view seconds) {
  if (seconds.empty() || seconds.size() > 4) return std::nullopt;
  long value = 0;
  for (const char digit : seconds) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value < 1 || value > kMaxStallTimeoutSeconds) return std::nullopt;
  return value;
}

std::string StallTimeoutProblem(std::string_view seconds) {
  if (ParseStallTimeout(seconds)) return {};
  return "is not a whole number of seconds from 1 to " + std::to_string(kMaxStallTimeoutSeconds);
}

}  // namespace orbcat
