// Fuzzes the range texts: ParseRangeInteger on the whole input, and CheckRange with the input
// split at its first '|' into start and end text.
//
// Properties: a text is accepted exactly when it is an optional sign and decimal digits whose
// value fits in 32 signed bits, with that value; any other text fails with the text naming it;
// canonical texts ("0", "-12", "345") come back unchanged through std::to_string; CheckRange
// converts the end text first and refuses exactly the ranges that end before they start or
// start below 1; the other selection modes read no text at all.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "run_error.h"
#include "run_options.h"

namespace {

// The value of a range text by the rule above, worked out apart from the parser.
std::optional<std::int64_t> ReferenceValue(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));  // keep one digit
  if (digits.size() > 10) return std::nullopt;
  const std::int64_t magnitude = std::stoll(std::string(digits));
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return value;
}

// "0", or an optional minus and digits without a leading zero.
bool IsCanonical(std::string_view text) {
  if (text == "0") return true;
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && text.front() != '0' && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The message as what() gives it: a C string, so it ends at a NUL in the text (no range text
// from the window's edits or from a command line can hold one).
std::string RejectionText(std::string_view text) {
  const std::string message = "'" + std::string(text) + "' is not a valid integer value";
  return message.c_str();
}

// The parsed value, or the rejection text.
std::optional<std::int32_t> Parse(std::string_view text, std::string& rejection) {
  try {
    return orbcat::ParseRangeInteger(text);
  } catch (const orbcat::RunError& error) {
    FUZZ_CHECK(error.kind() == orbcat::ErrorKind::kInvalidInput);
    rejection = error.what();
    return std::nullopt;
  }
}

void CheckParse(std::string_view text) {
  std::string rejection;
  const std::optional<std::int32_t> parsed = Parse(text, rejection);
  const std::optional<std::int64_t> expected = ReferenceValue(text);
  FUZZ_CHECK(parsed.has_value() == expected.has_value());
  if (!parsed) {
    FUZZ_CHECK(rejection == RejectionText(text));
    return;
  }
  FUZZ_CHECK(*parsed == *expected);
  const std::string shown = std::to_string(*parsed);
  FUZZ_CHECK(orbcat::ParseRangeInteger(shown) == *parsed);
  FUZZ_CHECK(IsCanonical(text) == (shown == text));
}

void CheckRange(std::string_view start_text, std::string_view end_text) {
  orbcat::RunOptions options;
  options.range_start_text = std::string(start_text);
  options.range_end_text = std::string(end_text);
  for (const auto mode : {orbcat::SelectionMode::kAll, orbcat::SelectionMode::kFirst9999}) {
    options.mode = mode;
    const orbcat::RangeCheck check = orbcat::CheckRange(options);
    FUZZ_CHECK(check && (*check).from == 99999999 && (*check).to == 1);
  }
  options.mode = orbcat::SelectionMode::kRange;
  const std::optional<std::int64_t> end = ReferenceValue(end_text);
  const std::optional<std::int64_t> start = ReferenceValue(start_text);
  std::string error_text;
  orbcat::RangeCheck check;
  try {
    check = orbcat::CheckRange(options);
  } catch (const orbcat::RunError& error) {
    error_text = error.what();
  }
  if (!end || !start) {
    FUZZ_CHECK(error_text == RejectionText(!end ? end_text : start_text));
    return;
  }
  FUZZ_CHECK(error_text.empty());
  const bool refused = *end < *start || *start < 1;
  FUZZ_CHECK(check.range.has_value() == !refused);
  FUZZ_CHECK(check.refusal.empty() == !refused);
  if (check) FUZZ_CHECK((*check).from == *start && (*check).to == *end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParse(text);
  const std::size_t bar = text.find('|');
  if (bar != std::string_view::npos) CheckRange(text.substr(0, bar), text.substr(bar + 1));
  return 0;
}
