#include "record_format.h"

#include <cstring>

namespace orbcat {
namespace {

constexpr char kBlank = ' ';

// Builds an output line field by field. Every field is a cut of the input by 1-based start
// column and count, clipped at the end of the line; separators are always written.
// kComplete: the line holds every column taken, so no cut needs clipping. Nearly every real
// line is complete, and then every copy has a fixed size the compiler can inline.
template <bool kComplete>
class RecordBuilder {
 public:
  RecordBuilder(std::string_view line, char* out) noexcept : line_(line), out_(out) {}

  void Field(std::size_t column, std::size_t count) noexcept {
    const std::size_t start = column - 1;
    if constexpr (kComplete) {
      std::memcpy(out_ + length_, line_.data() + start, count);
      length_ += count;
    } else {
      if (start >= line_.size()) return;
      const std::size_t taken = count < line_.size() - start ? count : line_.size() - start;
      std::memcpy(out_ + length_, line_.data() + start, taken);
      length_ += taken;
    }
  }

  void Text(std::string_view text) noexcept {
    std::memcpy(out_ + length_, text.data(), text.size());
    length_ += text.size();
  }

  [[nodiscard]] bool IsNonBlank(std::size_t column) const noexcept {
    return (kComplete || column - 1 < line_.size()) && line_[column - 1] != kBlank;
  }

  [[nodiscard]] std::size_t length() const noexcept { return length_; }

 private:
  std::string_view line_;
  char* out_;
  std::size_t length_ = 0;
};

// Numbers are right-justified in fields wider than the catalogue columns. The catalogue keeps
// its fixed layout, but a value that reaches into the wider part of its field is taken from
// its first character instead of losing its leading digits or sign.

template <bool kComplete>
void AddNumber(RecordBuilder<kComplete>& record) noexcept {
  if (record.IsNonBlank(1)) {  // 100000 and above fill all six columns
    record.Text(" ");
    record.Field(1, 6);
  } else {
    record.Text("  ");
    record.Field(2, 5);
  }
}

template <bool kComplete>
void AddSemimajorAxis(RecordBuilder<kComplete>& record) noexcept {
  for (std::size_t column = 169; column <= 171; ++column) {
    if (record.IsNonBlank(column)) {  // 10 AU and more, or F13.7 beyond 1000 AU
      record.Field(column, 8);
      return;
    }
  }
  record.Field(172, 8);
}

template <bool kComplete>
void AddInclination(RecordBuilder<kComplete>& record) noexcept {
  record.Field(record.IsNonBlank(148) ? 148 : 149, 9);  // 100 degrees and more fill column 148
}

template <bool kComplete>
void AddSlopeParameter(RecordBuilder<kComplete>& record) noexcept {
  record.Field(record.IsNonBlank(49) ? 49 : 50, 4);  // a negative G has its sign in column 49
}

// `out` is written through the builder; readability-non-const-parameter does not follow a
// pointer into the constructor of a class template, so it would have it const.
template <bool kComplete>
std::size_t BuildRecord(std::string_view line, char* out) noexcept {  // NOLINT(readability-non-const-parameter)
  RecordBuilder<kComplete> record(line, out);
  AddNumber(record);
  record.Text(")");
  record.Field(7, 19);  // the blank before the name, then the 18-character name
  record.Text("                    ");
  record.Field(107, 4);  // epoch year
  record.Text(" ");
  record.Field(111, 2);  // epoch month
  record.Text(" ");
  record.Field(113, 2);  // epoch day
  record.Text(".0 ");
  record.Field(116, 8);  // mean anomaly, cut to 8 characters
  record.Text("  ");
  AddSemimajorAxis(record);
  record.Text(" ");
  record.Field(159, 10);  // eccentricity
  record.Text(" ");
  record.Field(127, 10);  // argument of perihelion
  record.Text("  ");
  record.Field(138, 10);  // longitude of the ascending node
  record.Text("  ");
  AddInclination(record);
  record.Text("  ");
  record.Field(43, 5);  // absolute magnitude H
  record.Text("  ");
  AddSlopeParameter(record);
  return record.length();
}

}  // namespace

std::size_t ConvertAstorbLine(std::string_view line, char* out) noexcept {
  return line.size() >= kCompleteAstorbLineLength ? BuildRecord<true>(line, out) : BuildRecord<false>(line, out);
}

std::string ConvertAstorbLine(std::string_view line) {
  char buffer[kCatalogLineLength];
  return std::string(buffer, ConvertAstorbLine(line, buffer));
}

}  // namespace orbcat
