// Range texts, the range check, source choice and line selection.
#include <gtest/gtest.h>

#include "run_error.h"
#include "run_options.h"

namespace orbcat {
namespace {

// Only mode and the two range texts are set; every other option keeps its default.
RunOptions RangeOptions(std::string start, std::string end) {
  RunOptions options;
  options.mode = SelectionMode::kRange;
  options.range_start_text = std::move(start);
  options.range_end_text = std::move(end);
  return options;
}

// Returns the RunError message, or "(no error)" when the action returns normally; any other
// exception type is not caught here.
std::string ErrorTextOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.what();
  }
  return "(no error)";
}

// The whole signed 32-bit range is accepted, including leading zeros and a leading '+'; the
// minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
TEST(ParseRangeIntegerTest, AcceptsSignedThirtyTwoBitIntegers) {
  EXPECT_EQ(ParseRangeInteger("1"), 1);
  EXPECT_EQ(ParseRangeInteger("0009999"), 9999);
  EXPECT_EQ(ParseRangeInteger("2147483647"), 2147483647);
  EXPECT_EQ(ParseRangeInteger("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(ParseRangeInteger("+12"), 12);
}

TEST(ParseRangeIntegerTest, RejectsEveryOtherTextByName) {
  // Every text here, from empty and lone signs to out-of-range values and surrounding spaces, gets
  // the same message quoting it.
  for (const char* text : {"", ".", "1.", "1.5", "2147483648", "99999999999999999999", "abc", " 1", "1 ", "-", "+"}) {
    EXPECT_EQ(ErrorTextOf([&] { ParseRangeInteger(text); }), "'" + std::string(text) + "' is not a valid integer value");
  }
}

// With both texts invalid the error names 'y', so the end is parsed before the start.
TEST(CheckRangeTest, EndTextIsConvertedFirst) {
  EXPECT_EQ(ErrorTextOf([] { CheckRange(RangeOptions("x", "y")); }), "'y' is not a valid integer value");
  EXPECT_EQ(ErrorTextOf([] { CheckRange(RangeOptions("x", "5")); }), "'x' is not a valid integer value");
}

// A refused range is not an error: CheckRange returns a false result carrying refusal text rather
// than throwing, and a one-line range such as 7..7 is accepted with an empty refusal.
TEST(CheckRangeTest, RefusesEndBeforeStartAndStartBelowOne) {
  EXPECT_FALSE(CheckRange(RangeOptions("10", "5")));
  EXPECT_FALSE(CheckRange(RangeOptions("0", "5")));
  EXPECT_FALSE(CheckRange(RangeOptions("-3", "5")));
  const auto accepted = CheckRange(RangeOptions("7", "7"));
  ASSERT_TRUE(accepted);
  EXPECT_EQ((*accepted).from, 7);
  EXPECT_EQ((*accepted).to, 7);
  EXPECT_EQ(accepted.refusal, "");
  EXPECT_EQ(CheckRange(RangeOptions("10", "5")).refusal, "the range ends (5) before it starts (10)");
  EXPECT_EQ(CheckRange(RangeOptions("0", "5")).refusal, "the first line of the range must be 1 or more, not 0");
}

// In the other modes the range texts are never parsed, and the result runs from 99999999 to 1, so
// from is greater than to.
TEST(CheckRangeTest, OtherModesReadNoTextAndSelectNothingByRange) {
  RunOptions options = RangeOptions("not", "numbers");
  for (const SelectionMode mode : {SelectionMode::kAll, SelectionMode::kFirst9999}) {
    options.mode = mode;
    const auto range = CheckRange(options);
    ASSERT_TRUE(range);
    EXPECT_EQ((*range).from, 99999999);
    EXPECT_EQ((*range).to, 1);
  }
}

struct SourceCase {
  SelectionMode mode;
  Source source;
  const char* start;
  const char* end;
  const char* url;
};

// The mirror host becomes an http address under /public/; the short file serves kFirst9999 and
// ranges ending at 9999 or less, 10000 switches to the full file, and the publisher address is
// used unchanged for every mode.
TEST(ChooseSourceUrlTest, PicksTheAddressForSourceAndSelection) {
  const SourceAddresses sources{"https://publisher.example/astorb.dat.gz", "mirror:8080"};
  const SourceCase cases[] = {
      {SelectionMode::kFirst9999, Source::kMirror, "1", "500", "http://mirror:8080/public/astorb_9999.txt"},
      {SelectionMode::kRange, Source::kMirror, "1", "9999", "http://mirror:8080/public/astorb_9999.txt"},
      {SelectionMode::kRange, Source::kMirror, "1", "10000", "http://mirror:8080/public/astorb.txt"},
      {SelectionMode::kAll, Source::kMirror, "1", "500", "http://mirror:8080/public/astorb.txt"},
      {SelectionMode::kFirst9999, Source::kPublisher, "1", "500", "https://publisher.example/astorb.dat.gz"},
      {SelectionMode::kAll, Source::kPublisher, "1", "500", "https://publisher.example/astorb.dat.gz"},
      {SelectionMode::kAll, SourceOfItem(2), "1", "500", ""},
      {SelectionMode::kAll, SourceOfItem(-1), "1", "500", ""},
      {SelectionMode::kAll, SourceOfItem(0), "1", "500", "https://publisher.example/astorb.dat.gz"},
      {SelectionMode::kAll, SourceOfItem(1), "1", "500", "http://mirror:8080/public/astorb.txt"},
  };
  for (const SourceCase& test_case : cases) {
    RunOptions options = RangeOptions(test_case.start, test_case.end);
    options.mode = test_case.mode;
    options.source = test_case.source;
    // Every case has parseable texts with start 1, so dereferencing the CheckRange result is valid
    // here.
    EXPECT_EQ(ChooseSourceUrl(options, *CheckRange(options), sources), test_case.url);
  }
}

TEST(IsLineSelectedTest, FollowsTheMode) {
  EXPECT_TRUE(IsLineSelected(1500000, SelectionMode::kAll, 99999999, 1));
  EXPECT_TRUE(IsLineSelected(9999, SelectionMode::kFirst9999, 99999999, 1));
  EXPECT_FALSE(IsLineSelected(10000, SelectionMode::kFirst9999, 99999999, 1));
  EXPECT_FALSE(IsLineSelected(4, SelectionMode::kRange, 5, 7));
  EXPECT_TRUE(IsLineSelected(5, SelectionMode::kRange, 5, 7));
  EXPECT_TRUE(IsLineSelected(7, SelectionMode::kRange, 5, 7));
  EXPECT_FALSE(IsLineSelected(8, SelectionMode::kRange, 5, 7));
}

// The full stop is added only when the last character sorts above '.': '!' is below it and stays
// alone, while '/' is just above it and gets one; empty text stays empty.
TEST(WithFullStopTest, AddsAFullStopUnlessTheTextEndsInOneOrLower) {
  EXPECT_EQ(WithFullStop("File not found"), "File not found.");
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("Disk full!"), "Disk full!");  // '!' is below '.'
  EXPECT_EQ(WithFullStop("'1.' is not a valid integer value"), "'1.' is not a valid integer value.");
  EXPECT_EQ(WithFullStop("Path /"), "Path /.");
  EXPECT_EQ(WithFullStop(""), "");
}

// errno values on POSIX; Windows' own numbers are checked in windows_files_test.
TEST(IoErrorTextTest, MapsPlatformCodesOntoTheTable) {
#ifndef _WIN32
  // Several platform codes share one text, as with EACCES and EROFS; a code with no entry falls
  // back to "I/O error" and the code's own number.
  EXPECT_EQ(IoErrorTextFromPlatform(ENOENT), "File not found");
  EXPECT_EQ(IoErrorTextFromPlatform(ENOTDIR), "Invalid filename");
  EXPECT_EQ(IoErrorTextFromPlatform(EMFILE), "Too many open files");
  EXPECT_EQ(IoErrorTextFromPlatform(EACCES), "File access denied");
  EXPECT_EQ(IoErrorTextFromPlatform(EROFS), "File access denied");
  EXPECT_EQ(IoErrorTextFromPlatform(ENOSPC), "Disk full");
  EXPECT_EQ(IoErrorTextFromPlatform(EIO), "I/O error 5");
#endif
  // IoErrorText takes the table's own codes directly; 32 has no entry and gets the numbered
  // fallback.
  EXPECT_EQ(IoErrorText(100), "Read beyond end of file");
  EXPECT_EQ(IoErrorText(106), "Invalid numeric input");
  EXPECT_EQ(IoErrorText(32), "I/O error 32");
}

}  // namespace
}  // namespace orbcat
