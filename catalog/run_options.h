// What the user chose for a run, and the pure decisions made from it: which address to fetch,
// whether a line is selected, and whether a range is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbcat {

enum class SelectionMode { kAll, kFirst9999, kRange };

inline constexpr std::int32_t kFirstLinesLimit = 9999;

// Where astorb.dat comes from. kNone stands for a choice that names no source (the window's
// radio group with no item selected): the download then has no address and fails.
enum class Source { kPublisher, kMirror, kNone };

// The source of the window's radio group item `index` (0 the publisher, 1 the mirror).
inline Source SourceOfItem(int index) {
  return index == 0 ? Source::kPublisher : index == 1 ? Source::kMirror : Source::kNone;
}

struct RunOptions {
  SelectionMode mode = SelectionMode::kFirst9999;
  std::string range_start_text = "1";
  std::string range_end_text = "500";
  Source source = Source::kMirror;
  bool conversion_only = false;
  bool delete_afterwards = false;
};

// The line numbers a run converts; the other modes carry a range that selects nothing.
struct LineRange {
  std::int32_t from = 99999999;
  std::int32_t to = 1;
};

// The download addresses. Defaults live with the settings; these are plain values.
struct SourceAddresses {
  std::string publisher_url;
  std::string mirror_host;  // may carry a port: "127.0.0.1:8080"

  [[nodiscard]] std::string MirrorFirst9999Url() const { return "http://" + mirror_host + "/public/astorb_9999.txt"; }
  [[nodiscard]] std::string MirrorFullUrl() const { return "http://" + mirror_host + "/public/astorb.txt"; }
};

// A range text as a signed 32-bit integer: optional sign and decimal digits, nothing else.
// Throws RunError "'TEXT' is not a valid integer value".
std::int32_t ParseRangeInteger(std::string_view text);

// The outcome of the range check: the lines to convert, or why the range was refused.
struct RangeCheck {
  std::optional<LineRange> range;  // nullopt when refused
  std::string refusal;             // why, in words for the command line; empty when accepted

  explicit operator bool() const noexcept { return range.has_value(); }
  const LineRange& operator*() const { return *range; }
};

// The range check done before anything else, the one place the range texts are converted. In
// Range mode the end text is converted first, then the start text (so an invalid end is the one
// named); refused when end < start or start < 1, in which case the run does nothing at all. In
// the other modes no text is read.
RangeCheck CheckRange(const RunOptions& options);

// Source 0: the publisher. Source 1: the mirror's first-9999 file in First 9999 mode and for a
// range ending at 9999 or below, its full file otherwise. Any other source: no address.
std::string ChooseSourceUrl(const RunOptions& options, const LineRange& range, const SourceAddresses& sources);

inline bool IsLineSelected(std::int64_t line_number, SelectionMode mode, std::int32_t from, std::int32_t to) {
  return mode == SelectionMode::kAll || (mode == SelectionMode::kFirst9999 && line_number <= kFirstLinesLimit) ||
         (from <= line_number && line_number <= to);
}

// Whether reading can stop once `next_line_number` is the number of the next line to read.
inline bool IsSelectionDone(std::int64_t next_line_number, SelectionMode mode, std::int32_t to) {
  return (mode == SelectionMode::kFirst9999 && next_line_number > kFirstLinesLimit) ||
         (mode == SelectionMode::kRange && next_line_number > to);
}

}  // namespace orbcat
