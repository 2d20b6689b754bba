// The orbit-file check on its own: every shape real records take passes, every kind of content
// a server sends instead is refused with its reason, and the generator's rare records pass.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "orbit_check.h"
#include "test_support.h"

namespace orbcat {
namespace {

// Both shared records are 267 characters long, as a test below checks.
const std::string& kCeres = testing::kCeresRecord;
const std::string& kHertzsprung = testing::kHertzsprungRecord;
using testing::WithColumns;

struct ContentCase {
  const char* name;
  std::string content;
  std::string reason;  // empty: accepted
};
void PrintTo(const ContentCase& param, std::ostream* out) { *out << param.name; }

// WithColumns overwrites the record starting at a 1-based column, so column 1 with six characters
// replaces the number in columns 1-6; accepted first-line lengths span 266, 267, 276 and 300
// characters.
std::vector<ContentCase> AcceptedCases() {
  const std::string& c = kCeres;
  return {
      {"Ceres", c + "\n", ""},
      {"Hertzsprung", kHertzsprung + "\n", ""},
      {"CrLfLineEnd", c + "\r\n", ""},
      {"OnlyTheFirstLineCounts", c + "\n<html>\n", ""},
      {"Unnumbered", WithColumns(c, 1, "      ") + "\n", ""},
      {"SixDigitNumber", WithColumns(c, 1, "123456") + "\n", ""},
      {"NegativeSlopeSignInColumn49", WithColumns(c, 49, "-0.12") + "\n", ""},
      {"BlankSlope", WithColumns(c, 49, "     ") + "\n", ""},
      {"MagnitudeWithoutDecimals", WithColumns(c, 43, "   12") + "\n", ""},
      {"InclinationOf100DegreesFillsColumn148", WithColumns(c, 148, "123.456789") + "\n", ""},
      {"AxisOf10AuFillsColumn171", WithColumns(c, 169, "  42.12345678") + "\n", ""},
      {"AxisBeyond1000AuInF13_7", WithColumns(c, 169, " 1234.5678901") + "\n", ""},
      {"OneCharacterShort", c.substr(0, 266) + "\n", ""},
      {"PaddedTo276", c + std::string(9, ' ') + "\n", ""},
      {"PaddedTo300", c + std::string(33, ' ') + "\r\n", ""},
  };
}

// The fixed seed gives the same bytes on every run; each byte is the low 8 bits of one draw.
std::string RandomBytes(std::size_t count) {
  std::mt19937 random(20250501);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// Every refusal except the empty file is wrapped as "not an orbit file (...)"; the texts that hold
// NUL bytes are built with an explicit length, because building a std::string from a plain char
// pointer would stop at the first NUL.
std::vector<ContentCase> RefusedCases() {
  const std::string& c = kCeres;
  const auto refused = [](const std::string& why) { return "not an orbit file (" + why + ")"; };
  return {
      {"Empty", "", "the file is empty"},
      {"PlainText", "Service temporarily unavailable\n", refused("first line of 31 characters")},
      {"Json", "{\"error\": \"not found\"}\n", refused("JSON data")},
      {"Html", "<!DOCTYPE html>\n<html></html>\n", refused("HTML page")},
      {"HtmlWithUtf8Bom", "\xEF\xBB\xBF<!DOCTYPE html>\n", refused("HTML page")},
      {"HtmlInUtf16", std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0\n\0", 16), refused("UTF-16 text")},
      {"HtmlInUtf16BigEndian", std::string("\xFE\xFF\0<\0h\0t\0m\0l\0>", 14), refused("UTF-16 text")},
      {"ZipArchive", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + c, refused("ZIP archive")},
      {"StillGzip", std::string("\x1f\x8b\x08\0\0\0\0\0", 8) + c, refused("still gzip-compressed")},
      {"RandomBytes", RandomBytes(kOrbitCheckBytes), refused("binary data")},
      {"Nuls", std::string(kOrbitCheckBytes, '\0'), refused("binary data")},
      {"LoneCtrlZ", "\x1a", refused("binary data")},
      {"NulInsideARecord", WithColumns(c, 30, std::string(1, '\0')) + "\n", refused("binary data")},
      {"RecordWithoutLineEnd", c, refused("the file ends inside its first line")},
      {"ShortTextWithoutLineEnd", "OK", refused("the file ends inside its first line")},
      {"LineLongerThan300", std::string(kOrbitCheckBytes, '1'), refused("first line longer than 300 characters")},
      {"CrOnlyLineEnds", c + "\r" + c + "\r", refused("first line longer than 300 characters")},
      {"BlankFirstLine", "\n" + c + "\n", refused("the first line is blank")},
      {"CutRecord", c.substr(0, 200) + "\n", refused("first line of 200 characters")},
      {"Line301", c + std::string(34, ' ') + "\n", refused("first line of 301 characters")},
      {"NumberLeftAligned", WithColumns(c, 1, "1     ") + "\n", refused("no asteroid number in columns 1-6")},
      {"LetterInNumber", WithColumns(c, 1, "  1a23") + "\n", refused("no asteroid number in columns 1-6")},
      {"Column7Filled", WithColumns(c, 7, "x") + "\n", refused("column 7 is not blank")},
      {"NoMagnitude", WithColumns(c, 43, " n/a ") + "\n", refused("no magnitude H in columns 43-47")},
      {"DashedEpoch", WithColumns(c, 107, "1996-04-") + "\n", refused("no epoch in columns 107-114")},
      {"LetterAmongElements", WithColumns(c, 120, "x") + "\n", refused("columns 115-181 hold more than numbers")},
      {"TwoPointsInAnElement", WithColumns(c, 116, " 80.47.333") + "\n", refused("no mean anomaly in columns 116-125")},
      {"BlankEccentricity", WithColumns(c, 159, "          ") + "\n", refused("no eccentricity in columns 159-168")},
  };
}

class OrbitCheckTest : public ::testing::TestWithParam<ContentCase> {};

// Checks the verdict twice: once on the full content and once on what FirstLineCollector keeps, so
// the collector must retain enough for the same verdict on every case.
TEST_P(OrbitCheckTest, GivesTheExpectedVerdict) {
  const ContentCase& content = GetParam();
  EXPECT_EQ(OrbitFileRejection(content.content), content.reason);
  // The same verdict from what the collector keeps of the content fed byte by byte.
  FirstLineCollector collector;
  // Feeding one byte at a time exercises every cut point the collector can see.
  for (const char byte : content.content) collector.Feed(std::string_view(&byte, 1));
  EXPECT_EQ(OrbitFileRejection(collector.Start()), content.reason);
}

INSTANTIATE_TEST_SUITE_P(Accepted, OrbitCheckTest, ::testing::ValuesIn(AcceptedCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Refused, OrbitCheckTest, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The 267-character length is the one the accepted cases vary around: one short is 266 and padding
// reaches 300.
TEST(OrbitCheck, PublishedRecordsHaveTheirPublishedLength) {
  EXPECT_EQ(kCeres.size(), 267u);
  EXPECT_EQ(kHertzsprung.size(), 267u);
}

// Once a line end arrives the collector is Full and later feeds change nothing, so Start returns
// "abcde\n" with its line end; with no line end it keeps exactly kOrbitCheckBytes of the 2 MiB fed
// and reports Full.
TEST(FirstLineCollector, KeepsTheFirstLineOnlyAndAtMostTheLimit) {
  FirstLineCollector line_then_more;
  line_then_more.Feed("abc");
  EXPECT_FALSE(line_then_more.Full());
  line_then_more.Feed("de\nfgh\n");
  EXPECT_TRUE(line_then_more.Full());
  line_then_more.Feed("more");
  EXPECT_EQ(line_then_more.Start(), "abcde\n");

  FirstLineCollector endless;
  const std::string megabyte(std::size_t{1} << 20, 'x');
  endless.Feed(megabyte);
  endless.Feed(megabyte);
  EXPECT_TRUE(endless.Full());
  EXPECT_EQ(endless.Start().size(), kOrbitCheckBytes);
}

#ifndef _WIN32  // the generator runs as a Linux program; the check is the same code on Windows
// Every record of a generated sample passes. The sample is large enough to hold each rare
// shape the generator makes, which the counts make sure of.
TEST(OrbitCheck, EveryGeneratedRecordPasses) {
  // The generator's output is checked line by line; the test expects 40000 lines from these
  // arguments.
  const testing::ChildResult generated = testing::RunProgram(ORBCAT_ASTORB_GEN, {"40000", "7"});
  ASSERT_TRUE(generated.exited && generated.code == 0) << generated.err;
  // Each counter tallies one rare shape: a sixth number digit, no number, inclination reaching
  // column 148, axis reaching column 171, axis with four integer digits, and a negative slope in
  // column 49.
  int lines = 0, six_digits = 0, unnumbered = 0, column_148 = 0, column_171 = 0, f13_7 = 0, negative_g = 0;
  std::istringstream sample(generated.out);
  for (std::string line; std::getline(sample, line);) {
    line += '\n';  // each line as the check sees it, with its line end
    ++lines;
    // ASSERT stops the test on the first refused line, so the indexing below only runs on accepted
    // lines, which are at least 267 characters with the line end.
    ASSERT_EQ(OrbitFileRejection(line), "") << "line " << lines << ": " << line;
    // Indexes are 0-based, so line[147] is column 148 and line[48] is column 49.
    six_digits += line[0] != ' ';
    unnumbered += line.substr(0, 6) == "      ";
    column_148 += line[147] != ' ';
    column_171 += line[170] != ' ';
    // With " 1234.5678901" in columns 169-181 the point falls in column 174 (index 173), while "
    // 2.76788714" puts it in column 173.
    f13_7 += line[173] == '.';
    negative_g += line[48] == '-';
  }
  EXPECT_EQ(lines, 40000);
  // Every rare shape must turn up at least once, or the sample did not exercise it.
  for (const int count : {six_digits, unnumbered, column_148, column_171, f13_7, negative_g}) EXPECT_GT(count, 0);
}
#endif

}  // namespace
}  // namespace orbcat
