// AstorbReader: the text rules for lines, at every buffer boundary.
#include <gtest/gtest.h>

#include <algorithm>

#include "astorb_reader.h"

namespace orbcat {
namespace {

// Hands out its text a few bytes at a time, so that lines straddle reads.
class ChunkedSource final : public ByteSource {
 public:
  // The chunk caps every read, so a chunk of 1 makes each line and each CR LF pair straddle reads.
  ChunkedSource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // The count is the smallest of the caller's room, the chunk and what is left of the text. Once
    // position_ reaches the end it is 0. For example, "ab\ncd\n" with chunk 4 and room 16 gives
    // reads of 4, then 2, then 0.
    const std::size_t count = std::min({size, chunk_, text_.size() - position_});
    std::copy_n(text_.data() + position_, count, buffer);
    position_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// Drains a reader over the text and copies each line into its own string before asking for the
// next one.
std::vector<std::string> ReadAllLines(const std::string& text, std::size_t buffer_size, std::size_t chunk) {
  ChunkedSource source(text, chunk);
  AstorbReader reader(source, buffer_size);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

// name labels the test instance and its failure messages; lines is the exact sequence Next must
// yield, empty lines included.
struct ReadingCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Far longer than the 16-byte buffer, yet LongLineReadWhole expects it whole: a reader built with
// only a buffer size returns long lines in full.
const std::string kLongLine(100000, 'x');

std::vector<ReadingCase> ReadingCases() {
  using namespace std::string_literals;
  // A hex escape takes every hex digit that follows it, so "\x1a" "cd" is split into two literals
  // to keep c and d as text. The s suffix keeps the embedded NUL, which a plain const char* would
  // cut off.
  return {
      {"EmptyFile", "", {}},
      {"LineFeedEndsLines", "ab\ncd\n", {"ab", "cd"}},
      {"CarriageReturnLineFeedEndsLines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"MixedLineEnds", "ab\ncd\r\nef\n", {"ab", "cd", "ef"}},
      {"LoneCarriageReturnIsDroppedAndJoins", "ab\rcd\nef\n", {"abcd", "ef"}},
      {"CarriageReturnBeforeCarriageReturnLineFeed", "ab\r\r\ncd\n", {"ab", "cd"}},
      {"LastLineWithoutLineEnd", "ab\ncd", {"ab", "cd"}},
      {"EmptyLinesCount", "\n\r\n\n", {"", "", ""}},
      {"CtrlZAtLineStartEndsInput", "ab\n\x1a\ncd\n", {"ab"}},
      {"CtrlZAfterLastLineEndAddsNothing", "ab\ncd\n\x1a", {"ab", "cd"}},
      {"CtrlZInsideLineEndsItsText", "ab\x1a" "cd\nef\n", {"ab", "ef"}},
      {"CtrlZInsideLastLine", "ab\ncd\x1a" "ef", {"ab", "cd"}},
      {"EightBitAndNulPassThrough", "a\0b\xff\xe9\n"s, {"a\0b\xff\xe9"s}},
      {"SpecialBytesAfterPlainLines", "ab\ncd\nef\rgh\nij\x1a" "kl\nmn\r\nop\n", {"ab", "cd", "efgh", "ij", "mn", "op"}},
      {"LongLineReadWhole", kLongLine + "\nab\n", {kLongLine, "ab"}},
  };
}

// Makes gtest print only the case name, not the long texts, when a parameter is shown.
void PrintTo(const ReadingCase& test_case, std::ostream* out) { *out << test_case.name; }

class AstorbReaderTest : public ::testing::TestWithParam<std::tuple<ReadingCase, std::size_t>> {};

TEST_P(AstorbReaderTest, YieldsTheLinesOfTheTextRules) {
  const auto& [test_case, buffer_size] = GetParam();
  // Chunks of 1, 7 and 1 MiB cover one byte per read, line ends falling at odd offsets, and reads
  // as large as the reader asks for.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    EXPECT_EQ(ReadAllLines(test_case.text, buffer_size, chunk), test_case.lines) << "reads of " << chunk << " bytes";
  }
}

// Combine runs every case with both buffer sizes. The generator builds names such as
// "EmptyFile_buffer16", so case names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, AstorbReaderTest,
                         ::testing::Combine(::testing::ValuesIn(ReadingCases()),
                                            ::testing::Values(std::size_t{16}, AstorbReader::kDefaultBufferSize)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_buffer" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A line longer than the buffer comes back as its first `keep` characters, cleaned by the same
// rules (a CR dropped, nothing after a Ctrl+Z), and the rest of it is skipped, not kept.
TEST(AstorbReaderTest, KeepsOnlyTheStartOfALineLongerThanTheBuffer) {
  using namespace std::string_literals;
  // The 1000-character tail pushes each line far past the 16-byte buffer.
  const std::string tail(1000, 'y');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Plain", "0123456789abcdefghij" + tail + "\nab\n", {"01234567", "ab"}},
      {"CarriageReturnsDropped", "0\r1\r2345\r\r6789" + tail + "\r\nab", {"01234567", "ab"}},
      {"CtrlZEndsTheText", "012\x1a" + tail + "\nab\n", {"012", "ab"}},
      {"CtrlZAtTheStartEndsTheInput", "\r\x1a" + tail + "\nab\n", {}},
      {"LastLineWithoutLineEnd", "ab\n" + tail, {"ab", "yyyyyyyy"}},
      {"ShortLinesStayWhole", "0123456789\n", {"0123456789"}},
  };
  for (const auto& test_case : cases) {
    for (const std::size_t chunk : {1, 7, 4096}) {
      ChunkedSource source(test_case.text, chunk);
      // Buffer 16, keep 8. "0\r1\r2345\r\r6789…" is cleaned to "0123456789…" and then cut to
      // "01234567". A 10-character line still fits the buffer, so it stays whole even though it is
      // longer than keep. "\r\x1a" at a line start yields no lines at all, so "ab" is never seen.
      AstorbReader reader(source, 16, 8);
      std::vector<std::string> lines;
      std::string_view line;
      while (reader.Next(line)) lines.emplace_back(line);
      EXPECT_EQ(lines, test_case.lines) << test_case.name << ", reads of " << chunk;
    }
  }
}

TEST(AstorbReaderTest, CountsTheBytesItRead) {
  ChunkedSource source("ab\ncd\n", 4);
  AstorbReader reader(source, 16);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  // The first read of 4 bytes, "ab\nc", already holds the whole first line, so only 4 bytes are
  // counted. bytes_read counts bytes taken from the source, not line lengths.
  EXPECT_EQ(reader.bytes_read(), 4u);
  while (reader.Next(line)) {
  }
  // Once the 2 remaining bytes and the final empty read are in, the total equals the text's
  // length.
  EXPECT_EQ(reader.bytes_read(), 6u);
}

}  // namespace
}  // namespace orbcat
