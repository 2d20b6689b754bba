// Splits astorb.dat into lines by the text-file rules of the program:
// - LF or CR LF ends a line; a CR anywhere else is dropped and does not end the line;
// - a last line without a line end counts;
// - Ctrl+Z (26) at the start of a line ends the input; inside a line it ends that line's text
//   and the rest up to the line end is skipped;
// - every other byte (8-bit, NUL) passes untouched.
// Memory is one fixed buffer. A line that fits in it is returned whole; a longer one is returned
// as its first `keep` characters (cleaned by the rules above) and the rest is skipped unseen, so
// that no input, not even one endless line, makes the reader grow beyond buffer and `keep`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text_files.h"

namespace orbcat {

class AstorbReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

  static constexpr std::size_t kKeepWholeLines = static_cast<std::size_t>(-1);

  explicit AstorbReader(ByteSource& source, std::size_t buffer_size = kDefaultBufferSize,
                        std::size_t keep = kKeepWholeLines);

  // The next line's text without its line end; valid until the next call. False at the end.
  bool Next(std::string_view& line);

  // Bytes taken from the source so far (for progress).
  [[nodiscard]] std::uint64_t bytes_read() const noexcept { return bytes_read_; }

 private:
  bool FillBuffer();
  bool ReadLongLine(std::string_view& line);
  void KeepCleaned(const char* bytes, std::size_t size);
  bool Emit(std::string_view raw, std::string_view& line);
  [[nodiscard]] std::size_t FindSpecialByte(std::size_t from) const noexcept;

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;  // first byte not yet returned
  std::size_t end_ = 0;    // one past the last byte read
  bool source_ended_ = false;
  bool input_ended_ = false;  // Ctrl+Z at a line start was seen
  std::size_t keep_;
  std::string cleaned_;       // the rare line that holds a CR or Ctrl+Z, or is long, cleaned
  bool text_ended_ = false;   // the long line being read had a Ctrl+Z
  std::uint64_t bytes_read_ = 0;
  std::size_t plain_until_ = 0;  // the buffer holds no CR or Ctrl+Z in [begin_, plain_until_)
};

}  // namespace orbcat
