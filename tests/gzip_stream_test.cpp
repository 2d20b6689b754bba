// The gzip stages on their own: the same plain bytes come out however the network cuts the
// stream into pieces, members back to back join up, and every damaged stream is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include "download_result.h"
#include "gzip_stream.h"
#include "test_support.h"

namespace orbcat {
namespace {

// Keeps every byte the detector forwards so a test can compare the whole output at once, and
// records whether Finish reached the sink.
class CollectingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  void Finish() override { finished = true; }
  std::string text;
  bool finished = false;
};

// Compresses in a single deflate call; windowBits of 16 + MAX_WBITS asks zlib for a gzip header
// and trailer instead of a zlib wrapper, so the result is one complete gzip member.
std::string Gzip(const std::string& plain) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound plus a margin leaves room for Z_FINISH to end the stream in this one call, which
  // the next EXPECT checks.
  std::string packed(deflateBound(&stream, plain.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // total_out is the count zlib actually wrote, so the buffer shrinks to the compressed size.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// Feeds `input` to a detector in pieces of `piece_size` bytes and returns what came out.
std::string PassThrough(const std::string& input, std::size_t piece_size, bool gzip_required = false) {
  CollectingSink sink;
  GzipDetector detector(sink, gzip_required);
  // substr clips the last piece, so with 10 bytes and pieces of 3 the writes carry 3, 3, 3 and 1
  // bytes; a piece size above the input length sends everything in one Write, and empty input
  // sends no Write at all, only Finish.
  for (std::size_t start = 0; start < input.size(); start += piece_size) {
    detector.Write(std::string_view(input).substr(start, piece_size));
  }
  // When the stream is damaged Finish can throw, so the check below is skipped and the
  // DownloadError reaches the caller.
  detector.Finish();
  EXPECT_TRUE(sink.finished);
  return sink.text;
}

// The function-local static builds the 3000 records once and every test shares the same text by
// reference.
const std::string& Plain() {
  static const std::string text = testing::NumberedRecords(3000);
  return text;
}

class PieceSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PieceSizeTest, GzipInflatesToThePlainText) { EXPECT_EQ(PassThrough(Gzip(Plain()), GetParam()), Plain()); }

TEST_P(PieceSizeTest, ConcatenatedMembersInflateToTheirJoinedText) {
  const std::string first = Plain().substr(0, 1000);
  const std::string second = Plain().substr(1000);
  // The split at byte 1000 need not fall on a record boundary, and the trailing empty member must
  // add no bytes to the joined output.
  EXPECT_EQ(PassThrough(Gzip(first) + Gzip(second) + Gzip(""), GetParam()), Plain());
}

TEST_P(PieceSizeTest, PlainTextPassesUnchanged) { EXPECT_EQ(PassThrough(Plain(), GetParam()), Plain()); }

// Pieces of 1, 2 and 3 bytes cut the gzip header, data and trailer at many offsets; 65536 and 1 <<
// 24 hand over the stream in few or one piece.
INSTANTIATE_TEST_SUITE_P(Pieces, PieceSizeTest, ::testing::Values(1, 2, 3, 511, 65536, 1 << 24));

struct DamagedCase {
  const char* name;
  std::string input;
  bool gzip_required;
  std::string message;
};
// Lets gtest print only the case name instead of the raw input bytes.
void PrintTo(const DamagedCase& param, std::ostream* out) { *out << param.name; }

std::string Corrupted(std::string packed) {
  // Flips every bit pattern 0x55 in the 32 bytes starting at the midpoint; the compressed text
  // must be longer than size / 2 + 32 for this to stay in bounds.
  for (std::size_t i = packed.size() / 2; i < packed.size() / 2 + 32; ++i) packed[i] = static_cast<char>(packed[i] ^ 0x55);
  return packed;
}

std::string WithWrongChecksum(std::string packed) {
  packed[packed.size() - 8] = static_cast<char>(packed[packed.size() - 8] ^ 1);  // the CRC-32 of the trailer
  return packed;
}

// The two padding cases show that bytes after the last member are read as the start of another
// member and fail its header check, so trailing text or zero padding is refused rather than
// ignored.
std::vector<DamagedCase> DamagedCases() {
  const std::string packed = Gzip(Plain());
  return {
      {"EndsInsideTheData", packed.substr(0, packed.size() / 2), false, "the gzip data ends early"},
      {"EndsInsideTheTrailer", packed.substr(0, packed.size() - 3), false, "the gzip data ends early"},
      {"OnlyTheMagic", "\x1f\x8b", false, "the gzip data ends early"},
      {"WrongChecksum", WithWrongChecksum(packed), false, "corrupt gzip data: incorrect data check"},
      {"GarbageAfterTheLastMember", packed + "\n\n", false, "corrupt gzip data: incorrect header check"},
      {"ZeroPaddingAfterTheLastMember", packed + std::string(512, '\0'), false,
       "corrupt gzip data: incorrect header check"},
      {"AnnouncedGzipButPlain", Plain(), true, "corrupt gzip data: the server announced gzip but sent something else"},
      {"AnnouncedGzipButOneByte", "x", true, "corrupt gzip data: the server announced gzip but sent something else"},
  };
}

class DamagedGzipTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedGzipTest, IsRefusedWithItsReason) {
  const DamagedCase& damaged = GetParam();
  // Each input is fed in 1-byte pieces, 4096-byte pieces and one whole piece, so the cause and
  // message must not depend on where the cuts fall.
  for (const std::size_t piece_size : {std::size_t{1}, std::size_t{4096}, damaged.input.size()}) {
    try {
      PassThrough(damaged.input, piece_size, damaged.gzip_required);
      // Reached only when no DownloadError was thrown for this piece size.
      ADD_FAILURE() << "accepted in pieces of " << piece_size;
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.cause(), DownloadCause::kBadEncoding) << "pieces of " << piece_size;
      EXPECT_EQ(std::string(error.what()), damaged.message) << "pieces of " << piece_size;
    }
  }
}

TEST(DamagedGzip, CorruptDataIsRefused) {
  // Only the exception type is checked here; the parameterised cases also pin the cause and
  // message.
  EXPECT_THROW(PassThrough(Corrupted(Gzip(Plain())), 4096), DownloadError);
}

// The generator turns each case name into the test name, so names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Streams, DamagedGzipTest, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty input produces no error even with gzip required, while one plain byte without the
// requirement passes through unchanged.
TEST(GzipDetector, EmptyStreamPassesAsEmptyEvenWhenGzipWasAnnounced) {
  EXPECT_EQ(PassThrough("", 1, true), "");
  EXPECT_EQ(PassThrough("x", 1, false), "x");
}

}  // namespace
}  // namespace orbcat
