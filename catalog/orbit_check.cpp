#include "orbit_check.h"

#include <algorithm>

namespace orbcat {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

std::string NotOrbitFile(std::string_view why) { return "not an orbit file (" + std::string(why) + ")"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Columns `first` to `last` of `line`, 1-based and inclusive as the record layout counts them.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  return line.substr(first - 1, last - first + 1);
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A number as fixed-column fields write it: an optional sign, digits with at most one point,
// blanks only around it.
bool IsNumber(std::string_view field) {
  std::string_view text = Trimmed(field);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const auto digits = std::count_if(text.begin(), text.end(), IsDigit);
  const auto points = std::count(text.begin(), text.end(), '.');
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

// The asteroid number: right-justified digits, or all blank for an unnumbered object.
bool IsNumberField(std::string_view field) {
  const std::size_t digits_start = field.find_first_not_of(' ');
  if (digits_start == std::string_view::npos) return true;
  return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(digits_start), field.end(), IsDigit);
}

// Content that announces itself as something else, by its first bytes.
std::string_view KnownOtherContent(std::string_view start) {
  if (start.starts_with("\x1f\x8b")) return "still gzip-compressed";
  if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06")) return "ZIP archive";
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return "UTF-16 text";
  if (start.starts_with(kUtf8Bom)) start.remove_prefix(kUtf8Bom.size());
  const std::size_t visible = start.find_first_not_of(" \t\r\n");
  if (visible == std::string_view::npos) return {};
  if (start[visible] == '<') return "HTML page";
  if (start[visible] == '{' || start[visible] == '[') return "JSON data";
  return {};
}

// Control characters (NUL, Ctrl+Z, ...) have no place in text; a tab may stand in a line, and a
// CR is a line end of another system (such a file fails as one overlong line instead).
bool HoldsControlCharacters(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && c != '\t' && c != '\r') || code == 0x7f;
  });
}

struct NumberColumns {
  std::size_t first;
  std::size_t last;
  const char* name;
  bool may_be_blank;
};

// The fields every record fills with a number; G may be blank in hand-made copies.
constexpr NumberColumns kNumberFields[] = {
    {43, 47, "magnitude H", false},    {49, 53, "slope G", true},
    {116, 125, "mean anomaly", false}, {127, 136, "argument of perihelion", false},
    {138, 147, "node", false},         {148, 157, "inclination", false},
    {159, 168, "eccentricity", false}, {169, 181, "semimajor axis", false},
};

std::string ColumnsText(std::size_t first, std::size_t last) {
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

// Why a line of acceptable length is not an orbit record, or empty when it is one.
std::string RecordFieldsRejection(std::string_view line) {
  if (!IsNumberField(Columns(line, 1, 6))) return NotOrbitFile("no asteroid number in columns 1-6");
  if (line[6] != ' ') return NotOrbitFile("column 7 is not blank");
  const std::string_view epoch = Columns(line, 107, 114);
  if (!std::all_of(epoch.begin(), epoch.end(), IsDigit)) return NotOrbitFile("no epoch in columns 107-114");
  const std::string_view elements = Columns(line, 115, 181);
  const auto numeric = [](char c) { return IsDigit(c) || IsBlank(c) || c == '.' || c == '-' || c == '+'; };
  if (!std::all_of(elements.begin(), elements.end(), numeric)) {
    return NotOrbitFile("columns 115-181 hold more than numbers");
  }
  for (const NumberColumns& field : kNumberFields) {
    const std::string_view text = Columns(line, field.first, field.last);
    if (field.may_be_blank && Trimmed(text).empty()) continue;
    if (!IsNumber(text)) return NotOrbitFile(std::string("no ") + field.name + " in " + ColumnsText(field.first, field.last));
  }
  return {};
}

}  // namespace

std::string OrbitFileRejection(std::string_view start) {
  if (start.empty()) return "the file is empty";
  if (const std::string_view kind = KnownOtherContent(start); !kind.empty()) return NotOrbitFile(kind);
  const std::size_t line_feed = start.find('\n');
  std::string_view line = start.substr(0, line_feed);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (HoldsControlCharacters(line)) return NotOrbitFile("binary data");
  if (line_feed == std::string_view::npos) {
    if (start.size() >= kOrbitCheckBytes) {
      return NotOrbitFile("first line longer than " + std::to_string(kLongestOrbitLine) + " characters");
    }
    return NotOrbitFile("the file ends inside its first line");
  }
  if (Trimmed(line).empty()) return NotOrbitFile("the first line is blank");
  if (line.size() < kShortestOrbitLine || line.size() > kLongestOrbitLine) {
    return NotOrbitFile("first line of " + std::to_string(line.size()) + " characters");
  }
  return RecordFieldsRejection(line);
}

void FirstLineCollector::Feed(std::string_view bytes) {
  if (Full()) return;
  std::string_view piece = bytes.substr(0, kOrbitCheckBytes - start_.size());
  if (const std::size_t line_feed = piece.find('\n'); line_feed != std::string_view::npos) {
    piece = piece.substr(0, line_feed + 1);
  }
  start_.append(piece);
}

bool FirstLineCollector::Full() const {
  return start_.size() >= kOrbitCheckBytes || (!start_.empty() && start_.back() == '\n');
}

}  // namespace orbcat
