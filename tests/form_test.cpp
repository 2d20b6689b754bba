// The shared form without any window: its table, the key rule of the range edits, the message
// boxes, and the texts of the status panel and of the run's progress.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "main_form.h"
#include "message_boxes.h"
#include "status_texts.h"

namespace orbcat::form {
namespace {

// Four distinct addresses, so each test can tell which field turns up in which component; the
// first is the publisher URL, the second the mirror host, and the last two are the link labels'
// texts.
const FormAddresses kAddresses{"https://pub.example/astorb.dat.gz", "mirror.example", "https://one.example/",
                               "http://two.example/"};

// Keeps the order it is given, so comparing the result with a list of names checks order as well
// as membership.
std::vector<std::string> Names(const std::vector<const Component*>& components) {
  std::vector<std::string> names;
  for (const Component* component : components) names.push_back(component->name);
  return names;
}

TEST(MainFormTest, HasTheTwentySixComponentsInTheOrderOfCreation) {
  const MainForm form = DesignForm(kAddresses);
  std::vector<const Component*> all;
  for (const Component& component : form.components) all.push_back(&component);
  // All twenty-six components, including the non-visual ones, in the exact order `components`
  // holds them.
  const std::vector<std::string> expected = {
      "Label1",   "Label2",    "cartella",  "Label3",     "LastSaved_Astorb", "Astorb_dat_size",
      "Asteroid_cat_size", "Label4", "Label5", "LastSaved_Asteroid", "Label6", "Asteroid", "STATUS", "Scarica",
      "Memo1", "Tutti", "diecimila", "StatusBar1", "OnlyFirst", "NumeroRigheDa", "CreateOnly",
      "DeleteAfterDownload", "NumeroRigheA", "FTP_Group", "BitBtn1", "XPManifest1"};
  EXPECT_EQ(Names(all), expected);
}

TEST(MainFormTest, TabOrderFollowsTheDesignPositions) {
  // Only twelve of the twenty-six components appear: the labels, the status bar and the other
  // components in `components` but not in this list are left out of the tab order.
  const std::vector<std::string> expected = {"Scarica",    "Memo1",      "Tutti",
                                             "diecimila",  "OnlyFirst",  "NumeroRigheDa",
                                             "CreateOnly", "DeleteAfterDownload", "STATUS",
                                             "NumeroRigheA", "FTP_Group", "BitBtn1"};
  EXPECT_EQ(Names(DesignForm(kAddresses).TabOrder()), expected);
}

TEST(MainFormTest, AddressesAppearInTheLinksTheSourceItemAndTheHelpText) {
  const MainForm form = DesignForm(kAddresses);
  EXPECT_EQ(form.Find("Label1").text, "https://one.example/");
  EXPECT_EQ(form.Find("Label2").text, "http://two.example/");
  // The source item's first line follows `publisher_url`, while its second line stays the fixed
  // text "qor mirrored daily" whatever mirror host is passed.
  EXPECT_EQ(form.Find("FTP_Group").lines, (std::vector<std::string>{kAddresses.publisher_url, "qor mirrored daily"}));
  const std::vector<std::string>& help = form.Find("Memo1").lines;
  // Asserted rather than expected so that the indexed checks below never read past the end of a
  // short help text.
  ASSERT_EQ(help.size(), kHelpLineCount);
  EXPECT_EQ(help[2], " https://pub.example/astorb.dat.gz");
  // The mirror host is padded with one space on each side, and the line after it holds two spaces.
  EXPECT_EQ(help[4], " mirror.example ");
  EXPECT_EQ(help[5], "  ");
  EXPECT_EQ(help[13], " C: \\ SkyMap Pro 11 \\ Data");
  EXPECT_EQ(help[15], "");
  // Default settings give the mirror host "qor".
  EXPECT_EQ(FormAddressesFrom(Settings{}).mirror_host, "qor");
}

TEST(MainFormTest, AnUnknownNameIsAnError) {
  // The `(void)` cast discards the looked-up component; only the `std::out_of_range` thrown for a
  // name the form lacks matters here.
  EXPECT_THROW((void)DesignForm(kAddresses).Find("Button1"), std::out_of_range);
}

struct KeyCase {
  // The character typed and what `FilterRangeKey` hands on; 0 means the key is swallowed.
  char32_t typed;
  char32_t passed;
};

class RangeKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RangeKeyTest, DigitsFullStopAndBackspacePassAnythingElseBecomesNull) {
  // Both sides are compared as plain unsigned numbers rather than as `char32_t` values.
  EXPECT_EQ(static_cast<std::uint32_t>(FilterRangeKey(GetParam().typed)),
            static_cast<std::uint32_t>(GetParam().passed));
}

INSTANTIATE_TEST_SUITE_P(Keys, RangeKeyTest,
                         ::testing::Values(KeyCase{U'0', U'0'}, KeyCase{U'9', U'9'}, KeyCase{U'.', U'.'},
                                           KeyCase{8, 8}, KeyCase{U'a', 0}, KeyCase{U' ', 0}, KeyCase{U'-', 0},
                                           KeyCase{U'+', 0}, KeyCase{U',', 0}, KeyCase{22, 0} /* Ctrl+V */,
                                           KeyCase{13, 0}, KeyCase{127, 0}, KeyCase{U'/', 0}, KeyCase{U':', 0},
                                           KeyCase{U'\u0663', 0} /* Arabic-Indic three */,
                                           KeyCase{U'\uFF10', 0} /* full-width zero */, KeyCase{0, 0}));

// Both windows turn their controls into run options through this one mapping.
TEST(RunOptionsFromTest, ControlsGiveTheModeSourceAndFlags) {
  // The first two flags pick `kAll` or `kRange`, and with neither set the mode is `kFirst9999`.
  // The source index maps 1 to the mirror, 0 to the publisher and -1 to no source.
  const RunOptions first = RunOptionsFrom({false, false, "7", "8", 1, false, false});
  EXPECT_EQ(first.mode, SelectionMode::kFirst9999);
  EXPECT_EQ(first.source, Source::kMirror);
  EXPECT_EQ(first.range_start_text, "7");
  EXPECT_EQ(first.range_end_text, "8");
  const RunOptions all = RunOptionsFrom({true, false, "1", "500", 0, true, true});
  EXPECT_EQ(all.mode, SelectionMode::kAll);
  EXPECT_EQ(all.source, Source::kPublisher);
  EXPECT_TRUE(all.conversion_only);
  EXPECT_TRUE(all.delete_afterwards);
  // Range texts pass through unchecked: "1.5" and an empty end text reach the options as typed.
  const RunOptions range = RunOptionsFrom({false, true, "1.5", "", -1, false, false});
  EXPECT_EQ(range.mode, SelectionMode::kRange);
  EXPECT_EQ(range.source, Source::kNone);
  EXPECT_EQ(range.range_start_text, "1.5");
  EXPECT_FALSE(range.conversion_only);
}

TEST(MessageBoxTest, EveryBoxOfTheProgram) {
  EXPECT_EQ(AlreadyActiveBox(), (BoxMessage{"Shuting down, program already active", "Application Already Active",
                                            BoxIcon::kNone, BoxButtons::kOkCancel}));
  // The download failure text is shown as it comes, with no full stop added.
  EXPECT_EQ(DownloadFailedBox("Error downloading file ASTORB.DAT http://qor/x\nHTTP 404"),
            (BoxMessage{"ASTEROID.CAT ", "Error downloading file ASTORB.DAT http://qor/x\nHTTP 404", BoxIcon::kNone,
                        BoxButtons::kOk}));
  EXPECT_EQ(GeneralErrorBox("File not found"),
            (BoxMessage{"ASTEROID.CAT ", "File not found.", BoxIcon::kError, BoxButtons::kOk}));
  // A full stop is appended only when the message does not already end with one.
  EXPECT_EQ(GeneralErrorBox("'.' is not a valid integer value").text, "'.' is not a valid integer value.");
  EXPECT_EQ(GeneralErrorBox("Ends with a full stop.").text, "Ends with a full stop.");
}

struct GroupingCase {
  std::uint64_t value;
  const char* separator;
  const char* grouped;
};

class GroupedNumberTest : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(GroupedNumberTest, GroupsByThreeWithTheGivenSeparator) {
  EXPECT_EQ(GroupedNumber(GetParam().value, GetParam().separator), GetParam().grouped);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, GroupedNumberTest,
    ::testing::Values(GroupingCase{0, ",", "0"}, GroupingCase{7, ",", "7"}, GroupingCase{999, ",", "999"},
                      GroupingCase{1000, ",", "1,000"}, GroupingCase{69069, ",", "69,069"},
                      GroupingCase{1379862, ",", "1,379,862"}, GroupingCase{1379862, ".", "1.379.862"},
                      GroupingCase{1379862, "", "1379862"},
                      GroupingCase{1379862, "\u202F", "1\u202F379\u202F862"},  // narrow no-break space
                      GroupingCase{std::numeric_limits<std::uint64_t>::max(), ",", "18,446,744,073,709,551,615"}));

// The panel of a folder with the given files, `hours_since` after they were written; the short
// date of any time is "6/30/22".
StatusPanelTexts TextsFor(std::optional<std::uint64_t> astorb_size, std::optional<std::uint64_t> catalog_size,
                          int hours_since, const char* separator = ",") {
  // A fixed instant 19000 days after the clock's epoch. The stubbed short date makes the date part
  // of every text constant, so only sizes, counts and ages vary.
  const Clock::time_point written = Clock::time_point{} + std::chrono::hours(24 * 19000);
  const auto facts = [written](std::optional<std::uint64_t> size) {
    // An absent size gives a default `FileFacts`, which stands for a file that is not there.
    return size ? FileFacts{true, *size, written} : FileFacts{};
  };
  RegionalSettings regional;
  regional.thousands_separator = separator;
  regional.short_date = [](Clock::time_point) { return std::string("6/30/22"); };
  // "Now" is `hours_since` after the write and may come before it when the value is negative.
  const StatusPanel panel = BuildStatusPanel("/data/", facts(astorb_size), facts(catalog_size),
                                             written + std::chrono::hours(hours_since));
  return PanelTexts(DesignForm(kAddresses), panel, regional);
}

TEST(StatusPanelTextsTest, AbsentFilesKeepTheirDesignCaptions) {
  const StatusPanelTexts texts = TextsFor(std::nullopt, std::nullopt, 0);
  // An absent file yields `nullopt`, leaving the design-time caption in place, while the count
  // still reads 0.
  EXPECT_EQ(texts.astorb_last_saved, std::nullopt);
  EXPECT_EQ(texts.catalog_last_saved, std::nullopt);
  EXPECT_EQ(texts.astorb_size, std::nullopt);
  EXPECT_EQ(texts.catalog_size, std::nullopt);
  EXPECT_EQ(texts.asteroid_count, "there are 0 asteroids ");
}

TEST(StatusPanelTextsTest, AFirst9999CatalogueThirtySixHoursOld) {
  const StatusPanelTexts texts = TextsFor(std::nullopt, 1379862, 36);
  // 36 hours is 1.5 days, which rounds up to 2; the 1,379,862 bytes are 9999 records of 138 bytes
  // each.
  EXPECT_EQ(texts.catalog_last_saved, "Asteroid.cat last saved    6/30/22 - 2 days ago");
  EXPECT_EQ(texts.catalog_size, "1,379,862 Byte");
  EXPECT_EQ(texts.asteroid_count, "there are 9,999 asteroids ");
  EXPECT_EQ(texts.astorb_size, std::nullopt);
}

TEST(StatusPanelTextsTest, CountsRoundHalvesUpAndAgesAreWholeDays) {
  // The count is the catalogue size divided by 138, rounded half up: 69069 / 138 = 500.5 gives
  // 501, while 69068 gives 500. Likewise 35 hours, about 1.46 days, gives 1 day.
  EXPECT_EQ(TextsFor(std::nullopt, 138 * 500 + 69, 35).asteroid_count, "there are 501 asteroids ");
  EXPECT_EQ(TextsFor(std::nullopt, 138 * 500 + 69, 35).catalog_last_saved,
            "Asteroid.cat last saved    6/30/22 - 1 days ago");
  EXPECT_EQ(TextsFor(std::nullopt, 138 * 500 + 68, 11).asteroid_count, "there are 500 asteroids ");
  // A write 36 hours in the future also reads "2 days ago", so only the size of the gap counts. A
  // zero-byte file still gets its size text.
  const StatusPanelTexts future = TextsFor(0, std::nullopt, -36);
  EXPECT_EQ(future.astorb_last_saved, "Astorb.dat last download 6/30/22 - 2 days ago");
  EXPECT_EQ(future.astorb_size, "0 Byte");
}

TEST(StatusPanelTextsTest, TheSeparatorIsThePlatforms) {
  const StatusPanelTexts texts = TextsFor(1234567, 1379862, 0, ".");
  EXPECT_EQ(texts.astorb_size, "1.234.567 Byte");
  // The count also takes the platform's thousands separator.
  EXPECT_EQ(texts.asteroid_count, "there are 9.999 asteroids ");
}

struct ProgressCase {
  // The fields are the stage, the amount done, the total (0 when unknown) and the lines converted.
  RunProgress progress;
  const char* text;
  std::optional<int> permille;
};

class ProgressTextTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTextTest, TextAndShare) {
  RegionalSettings regional;
  // Fixed separators keep the expected texts independent of the machine's regional settings.
  regional.thousands_separator = ",";
  regional.decimal_separator = ".";
  EXPECT_EQ(ProgressText(GetParam().progress, regional), GetParam().text);
  // Megabytes are 10^6 bytes shown to one decimal, rounded half up: 1,549,999 shows 1.5 and
  // 1,550,000 shows 1.6. The share is done × 1000 / total, cut down (1,549,999 of 3,000,000 gives
  // 516) and capped at 1000. It is absent when the total is 0, and a conversion's text shows only
  // its line count.
  EXPECT_EQ(ProgressPermille(GetParam().progress), GetParam().permille);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, ProgressTextTest,
    ::testing::Values(
        ProgressCase{{RunStage::kDownload, 0, 0, 0}, "Downloading 0.0 MB", std::nullopt},
        ProgressCase{{RunStage::kDownload, 1'549'999, 3'000'000, 0}, "Downloading 1.5 of 3.0 MB", 516},
        ProgressCase{{RunStage::kDownload, 1'550'000, 0, 0}, "Downloading 1.6 MB", std::nullopt},
        ProgressCase{{RunStage::kDownload, 1'234'567'890, 1'234'567'890, 0}, "Downloading 1,234.6 of 1,234.6 MB",
                     1000},
        ProgressCase{{RunStage::kConversion, 9'000, 3'000, 16384}, "Converting: 16,384 lines", 1000},
        ProgressCase{{RunStage::kConversion, 500, 1000, 12}, "Converting: 12 lines", 500}));

}  // namespace
}  // namespace orbcat::form
