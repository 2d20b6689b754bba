#include "settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>

#include "os_calls.h"
#include "run_error.h"
#include "text_files.h"

namespace orbcat {
namespace {

enum class Field { kPublisherUrl, kMirrorHost, kLink1, kLink2, kStallTimeout };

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
    const std::string_view line = Trim(raw_line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return;
    if (line.front() == '[') return SectionHeader(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail("expected key = value");
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (section_.empty()) Fail("'" + key + "' comes before any [section]");
    const KeyEntry* entry = FindKey(section_, key);
    if (entry == nullptr) Fail("unknown key '" + key + "' in [" + section_ + "]");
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
};

// The whole of a small text file; nullopt when it does not exist.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  if (!StatPath(path).exists) return std::nullopt;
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
  std::optional<std::string> text;
  try {
    text = ReadWholeFile(path);
  } catch (const RunError& error) {
    throw RunError(ErrorKind::kFile, path + ": " + error.what());
  }
  return text ? ParseSettings(*text, path) : Settings{};
}

std::string WebAddressProblem(std::string_view url) {
  const std::string lower = Lower(url.substr(0, 8));
  const std::size_t scheme = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  const bool has_host = scheme != 0 && url.size() > scheme && url[scheme] != '/';
  const bool plain = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
  return has_host && plain ? std::string() : "is not an http or https address";
}

std::string HostProblem(std::string_view host) {
  const auto allowed = [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
  };
  if (!host.empty() && std::all_of(host.begin(), host.end(), allowed)) return {};
  return "is not a host name (a host with an optional port, like qor or 127.0.0.1:8080)";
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
