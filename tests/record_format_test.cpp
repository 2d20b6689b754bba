// ConvertAstorbLine: exact cut-and-join, clipping, and the fields whose values reach into the
// wider part of their published columns.
#include <gtest/gtest.h>

#include "record_format.h"
#include "test_support.h"

namespace orbcat {
namespace {

using testing::CeresWith;
using testing::kCeresCatalogLine;
using testing::kCeresRecord;

struct ConversionCase {
  const char* name;
  std::string line;
  std::string expected;
};

// Same 1-based column overwrite as for astorb lines, applied to the expected catalog line.
std::string CeresCatalogWith(std::size_t column, std::string_view text) {
  return testing::WithColumns(kCeresCatalogLine, column, text);
}

// An empty input still yields every separator: 3 + 20 + 5 + 12 characters, the 40 that
// EmptyLineGivesFortyCharacters checks.
const std::string kEmptyLineRecord = "  )" + std::string(20, ' ') + "  .0 " + std::string(12, ' ');

// Wide values move or cut fields: a six-digit number starts in column 2 instead of 3, a
// 1234.5678901 AU axis becomes "1234.567", 2.99999999 becomes "2.999999" (cut, not rounded), and a
// -0.12 slope becomes "-0.1".
std::vector<ConversionCase> ConversionCases() {
  return {
      {"CompleteRecord", kCeresRecord, kCeresCatalogLine},
      {"SecondPublishedRecord", testing::kHertzsprungRecord,
       "   1693) Hertzsprung                           1996 04 27.0 322.2763  2.796292 0.27460300 234.698906   "
       "70.393559  11.942428  10.97  0.15"},
      {"UnnumberedObject", CeresWith(1, "      "), CeresCatalogWith(3, "     ")},
      {"FiveDigitNumber", CeresWith(1, " 99999"), CeresCatalogWith(3, "99999")},
      {"SixDigitNumberKeepsAllDigits", CeresWith(1, "123456"), CeresCatalogWith(2, "123456")},
      {"SemimajorAxisBelowTenAU", CeresWith(169, "   2.76788714"), kCeresCatalogLine},
      {"SemimajorAxisTensOfAU", CeresWith(169, "  43.12345678"), CeresCatalogWith(71, "43.12345")},
      {"SemimajorAxisHundredsOfAU", CeresWith(169, " 123.45678901"), CeresCatalogWith(71, "123.4567")},
      {"SemimajorAxisThousandsOfAU", CeresWith(169, " 1234.5678901"), CeresCatalogWith(71, "1234.567")},
      {"SemimajorAxisCutNotRounded", CeresWith(169, "   2.99999999"), CeresCatalogWith(71, "2.999999")},
      {"InclinationBelowHundred", CeresWith(148, " 10.600303"), kCeresCatalogLine},
      {"InclinationOverHundred", CeresWith(148, "163.123456"), CeresCatalogWith(115, "163.12345")},
      {"PositiveSlopeParameter", CeresWith(49, " 0.12"), kCeresCatalogLine},
      {"NegativeSlopeParameter", CeresWith(49, "-0.12"), CeresCatalogWith(133, "-0.1")},
      {"MeanAnomalyCutNotRounded", CeresWith(116, "123.456789"), CeresCatalogWith(61, "123.4567")},
      {"EmptyLineGivesSeparatorsOnly", "", kEmptyLineRecord},
      {"LineEndsInsideName", "     7 Iri", "      7) Iri" + kEmptyLineRecord.substr(3)},
      {"LineEndsInsideMeanAnomaly", kCeresRecord.substr(0, 120),
       kCeresCatalogLine.substr(0, 60) + " 80.4" + "  " + " " + " " + "  " + "  " + "  " + " 3.34" + "  " + "0.12"},
      {"LineEndsInsideSemimajorAxis", kCeresRecord.substr(0, 175),
       kCeresCatalogLine.substr(0, 70) + "2.76" + kCeresCatalogLine.substr(78)},
      {"LongLineCutAtFieldEnds", kCeresRecord + std::string(5000, '9'), kCeresCatalogLine},
      {"BytesPassUntouched", CeresWith(8, std::string("\xE9\0\xFF", 3)),
       CeresCatalogWith(10, std::string("\xE9\0\xFF", 3))},
  };
}

// Lets gtest print only the case name.
void PrintTo(const ConversionCase& test_case, std::ostream* out) { *out << test_case.name; }

class ConvertAstorbLineTest : public ::testing::TestWithParam<ConversionCase> {};

// Conversion is compared byte for byte; the fixed catalog length is only required once the input
// reaches kCompleteAstorbLineLength, since shorter lines give shorter records.
TEST_P(ConvertAstorbLineTest, GivesExpectedRecord) {
  const ConversionCase& test_case = GetParam();
  const std::string record = ConvertAstorbLine(test_case.line);
  EXPECT_EQ(record, test_case.expected);
  if (test_case.line.size() >= kCompleteAstorbLineLength) {
    EXPECT_EQ(record.size(), kCatalogLineLength);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, ConvertAstorbLineTest, ::testing::ValuesIn(ConversionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Matches kEmptyLineRecord: separators only, 40 characters.
TEST(ConvertAstorbLineTest, EmptyLineGivesFortyCharacters) { EXPECT_EQ(ConvertAstorbLine("").size(), 40u); }

// Every prefix of the Ceres record is converted: the output never exceeds the catalog length,
// never shrinks as the input grows, and reaches full length exactly when the input reaches
// kCompleteAstorbLineLength.
TEST(ConvertAstorbLineTest, EveryLengthGivesAPrefixOfTheCompleteFields) {
  std::size_t previous_size = 0;
  for (std::size_t length = 0; length <= kCeresRecord.size(); ++length) {
    const std::string record = ConvertAstorbLine(std::string_view(kCeresRecord).substr(0, length));
    ASSERT_LE(record.size(), kCatalogLineLength) << "line length " << length;
    ASSERT_GE(record.size(), previous_size) << "line length " << length;
    ASSERT_EQ(record.size() == kCatalogLineLength, length >= kCompleteAstorbLineLength) << "line length " << length;
    previous_size = record.size();
  }
}

}  // namespace
}  // namespace orbcat
