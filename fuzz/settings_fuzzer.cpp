// Fuzzes the orbcat.ini parser with the whole input as the file's text.
//
// Properties: ParseSettings either accepts the text or throws RunError(kInvalidInput) whose
// message starts with "orbcat.ini line N: " for a line N that the text has; the lines before N
// are accepted on their own, so the message names the first line the parser cannot take. An
// accepted text gives settings whose addresses, mirror host and stall timeout pass the checks the
// command line uses, each value is either its default or a value written in the text, no line
// was skipped unread (each is blank, a comment, a header or a key = value line, once a comment
// after a blank is cut off) and no key is given twice. The same text gives the same outcome
// every time, and with CR LF line ends the same as with LF.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "run_error.h"
#include "settings.h"

namespace {

const std::string kFileName = "orbcat.ini";

// What one parse gave: the values, or the message it failed with.
struct Outcome {
  bool accepted = false;
  orbcat::Settings settings;
  std::string error;

  bool operator==(const Outcome& other) const {
    const orbcat::Settings& a = settings;
    const orbcat::Settings& b = other.settings;
    return accepted == other.accepted && error == other.error && a.publisher_url == b.publisher_url &&
           a.mirror_host == b.mirror_host && a.link1 == b.link1 && a.link2 == b.link2 &&
           a.stall_timeout_seconds == b.stall_timeout_seconds;
  }
};

Outcome Parse(std::string_view text) {
  Outcome outcome;
  try {
    outcome.settings = orbcat::ParseSettings(text, kFileName);
    outcome.accepted = true;
  } catch (const orbcat::RunError& error) {
    FUZZ_CHECK(error.kind() == orbcat::ErrorKind::kInvalidInput);
    outcome.error = error.what();
  }
  return outcome;
}

// How many lines the text has: every LF ends one, and a last line without LF counts too.
std::size_t LineCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += byte == '\n' ? 1 : 0;
  return count + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The text of lines 1..count, each with its LF.
std::string_view FirstLines(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t line = 0; line < count; ++line) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// The line number the message names after "orbcat.ini line "; 0 when it names none.
std::size_t NamedLine(const std::string& message) {
  const std::string prefix = kFileName + " line ";
  FUZZ_CHECK(message.rfind(prefix, 0) == 0);
  std::size_t position = prefix.size();
  std::size_t number = 0;
  while (position < message.size() && message[position] >= '0' && message[position] <= '9' && number < 100000000) {
    number = number * 10 + static_cast<std::size_t>(message[position] - '0');
    ++position;
  }
  FUZZ_CHECK(message.compare(position, 2, ": ") == 0 && message.size() > position + 2);
  return number;
}

void CheckRefusal(std::string_view text, const Outcome& outcome) {
  const std::size_t line = NamedLine(outcome.error);
  FUZZ_CHECK(line >= 1 && line <= LineCount(text));
  FUZZ_CHECK(Parse(FirstLines(text, line - 1)).accepted);
  if (line < LineCount(text)) FUZZ_CHECK(Parse(FirstLines(text, line)).error == outcome.error);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

// A value is its default or was written in the text (blanks around it trimmed, so it occurs).
bool DefaultOrWritten(const std::string& value, const std::string& default_value, std::string_view text) {
  return value == default_value || (!value.empty() && text.find(value) != std::string_view::npos);
}

std::string_view TrimBlanks(std::string_view line) {
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t\r")));
  line.remove_suffix(line.size() - std::min(line.size(), line.find_last_not_of(" \t\r") + 1));
  return line;
}

// The line without a comment that starts at a ';' or '#' after a space or tab.
std::string_view CutComment(std::string_view line) {
  for (std::size_t index = 1; index < line.size(); ++index) {
    const bool after_blank = line[index - 1] == ' ' || line[index - 1] == '\t';
    if (after_blank && (line[index] == ';' || line[index] == '#')) return TrimBlanks(line.substr(0, index));
  }
  return line;
}

// Nothing is skipped unread: each line of an accepted text is blank, a comment, a [section]
// header or a key = value line; and no key stands on two of them (the stall timeout is one key
// under either section).
bool EveryLineHasAMeaningAndKeysAreUnique(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::set<std::string> keys;
  while (!text.empty()) {
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    line = CutComment(line);
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    if (!keys.insert(Lower(TrimBlanks(line.substr(0, equals)))).second) return false;
  }
  return true;
}

void CheckAccepted(std::string_view text, const orbcat::Settings& settings) {
  const orbcat::Settings defaults;
  FUZZ_CHECK(EveryLineHasAMeaningAndKeysAreUnique(text));
  FUZZ_CHECK(orbcat::WebAddressProblem(settings.publisher_url).empty());
  FUZZ_CHECK(orbcat::WebAddressProblem(settings.link1).empty());
  FUZZ_CHECK(orbcat::WebAddressProblem(settings.link2).empty());
  FUZZ_CHECK(orbcat::HostProblem(settings.mirror_host).empty());
  const std::string seconds = std::to_string(settings.stall_timeout_seconds);
  FUZZ_CHECK(orbcat::StallTimeoutProblem(seconds).empty());
  FUZZ_CHECK(settings.stall_timeout_seconds >= 1 && settings.stall_timeout_seconds <= orbcat::kMaxStallTimeoutSeconds);
  FUZZ_CHECK(DefaultOrWritten(settings.publisher_url, defaults.publisher_url, text));
  FUZZ_CHECK(DefaultOrWritten(settings.mirror_host, defaults.mirror_host, text));
  FUZZ_CHECK(DefaultOrWritten(settings.link1, defaults.link1, text));
  FUZZ_CHECK(DefaultOrWritten(settings.link2, defaults.link2, text));
  // Written with leading zeros ("0060") the number still ends the digits written.
  FUZZ_CHECK(DefaultOrWritten(seconds, std::to_string(defaults.stall_timeout_seconds), text));
  if (settings.stall_timeout_seconds != defaults.stall_timeout_seconds) {
    FUZZ_CHECK(Lower(text).find("stall_timeout_seconds") != std::string::npos);
  }
}

std::string WithCrLf(std::string_view text) {
  std::string converted;
  converted.reserve(text.size() * 2);
  for (const char byte : text) {
    if (byte == '\n') converted += '\r';
    converted += byte;
  }
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = Parse(text);
  FUZZ_CHECK(Parse(text) == outcome);
  FUZZ_CHECK(Parse(WithCrLf(text)) == outcome);
  if (outcome.accepted) {
    CheckAccepted(text, outcome.settings);
  } else {
    CheckRefusal(text, outcome);
  }
  return 0;
}
