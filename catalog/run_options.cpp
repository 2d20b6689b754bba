/*
 * Turns the range texts into checked line numbers and picks the download address. CheckRange
 * converts both texts with ParseRangeInteger before testing any range rule, so a bad text throws a
 * RunError rather than becoming a refusal. ChooseSourceUrl then takes the accepted LineRange.
 */
#include "run_options.h"

#include <limits>

#include "run_error.h"

namespace orbcat {

std::int32_t ParseRangeInteger(std::string_view text) {
  std::size_t position = 0;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // An empty text or a lone sign has no digits and is refused.
  if (position == text.size()) throw InvalidIntegerError(text);
  // A negative value may reach 2147483648, one past the positive maximum, so "-2147483648" parses
  // while "2147483648" is refused.
  const std::int64_t limit = negative ? std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; position < text.size(); ++position) {
    const char digit = text[position];
    if (digit < '0' || digit > '9') throw InvalidIntegerError(text);
    value = value * 10 + (digit - '0');
    // Testing after each digit keeps value at most 2147483648 before the next multiply, so the
    // 64-bit sum never overflows.
    if (value > limit) throw InvalidIntegerError(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

RangeCheck CheckRange(const RunOptions& options) {
  // The default LineRange runs from 99999999 to 1, so its range term selects nothing.
  if (options.mode != SelectionMode::kRange) return {LineRange{}, {}};
  const std::int32_t end = ParseRangeInteger(options.range_end_text);
  const std::int32_t start = ParseRangeInteger(options.range_start_text);
  if (start < 1) return {std::nullopt, "the first line of the range must be 1 or more, not " + std::to_string(start)};
  if (end < start) {
    return {std::nullopt, "the range ends (" + std::to_string(end) + ") before it starts (" + std::to_string(start) + ")"};
  }
  return {LineRange{start, end}, {}};
}

std::string ChooseSourceUrl(const RunOptions& options, const LineRange& range, const SourceAddresses& sources) {
  if (options.source == Source::kPublisher) return sources.publisher_url;
  if (options.source != Source::kMirror) return {};
  switch (options.mode) {
    case SelectionMode::kFirst9999: return sources.MirrorFirst9999Url();
    // A range of 9000 to 10000 ends past 9999 and needs the full file.
    case SelectionMode::kRange: return range.to > kFirstLinesLimit ? sources.MirrorFullUrl() : sources.MirrorFirst9999Url();
    case SelectionMode::kAll: return sources.MirrorFullUrl();
  }
  return {};
}

}  // namespace orbcat
