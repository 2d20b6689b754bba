// The status panel's arithmetic: ages in days, record counts, and file facts taken without
// reading the files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "record_format.h"
#include "status_panel.h"
#include "test_support.h"

namespace orbcat {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// A fixed "now" lying a whole number of days after the clock's epoch, so that no result depends on
// when the tests run.
const Clock::time_point kNow = Clock::time_point{} + hours(24 * 19173);  // 2022-06-30 00:00 UTC

struct AgeCase {
  const char* name;
  Clock::duration written_before_now;  // negative: in the future
  std::int64_t days;
};
// Prints only the case name, so gtest shows that name instead of a byte dump of the struct.
void PrintTo(const AgeCase& age, std::ostream* out) { *out << age.name; }

class AgeInDaysTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeInDaysTest, HalvesRoundUpAndTheFutureCountsLikeThePast) {
  EXPECT_EQ(AgeInDays(kNow - GetParam().written_before_now, kNow), GetParam().days);
}

// Ages round halves up: 11h59 gives 0 days and 12h gives 1, while 35h gives 1 and 36h gives 2. A
// time 35h or 36h in the future gives the same 1 or 2 as one in the past.
INSTANTIATE_TEST_SUITE_P(
    Ages, AgeInDaysTest,
    ::testing::Values(AgeCase{"now", hours(0), 0}, AgeCase{"h11", hours(11), 0},
                    AgeCase{"h11m59", hours(11) + minutes(59), 0}, AgeCase{"h12", hours(12), 1},
                    AgeCase{"h35", hours(35), 1}, AgeCase{"h36", hours(36), 2}, AgeCase{"h59", hours(59), 2},
                    AgeCase{"h60", hours(60), 3}, AgeCase{"future_h11", -hours(11), 0},
                    AgeCase{"future_h35", -hours(35), 1}, AgeCase{"future_h36", -hours(36), 2},
                    AgeCase{"years", hours(24 * 3650), 3650}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

struct CountCase {
  const char* name;
  std::uint64_t size;
  std::uint64_t records;
};
void PrintTo(const CountCase& count, std::ostream* out) { *out << count.name; }

class CatalogRecordCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CatalogRecordCountTest, RoundsToTheNearestRecordHalvesUp) {
  EXPECT_EQ(CatalogRecordCount(GetParam().size), GetParam().records);
}

// Sizes are counted in 138-byte records, rounded to the nearest record with halves up: 68 bytes
// give 0 and 69 give 1. At UINT64_MAX the remainder is below half, so the count is the plain
// quotient, and adding half a record first would wrap past 64 bits. The last case, with a
// remainder of exactly 69, must still round up.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CatalogRecordCountTest,
    ::testing::Values(CountCase{"empty", 0, 0}, CountCase{"below_half", 68, 0}, CountCase{"half", 69, 1},
                    CountCase{"one", 138, 1}, CountCase{"first_9999", 1379862, 9999},
                    CountCase{"k_plus_68", 138 * 500 + 68, 500}, CountCase{"k_plus_69", 138 * 500 + 69, 501},
                    CountCase{"k_plus_137", 138 * 500 + 137, 501},
                    CountCase{"over_2_gib", 138ULL * 20000000 + 69, 20000001},  // 2.76 GB, past 32 bits
                    CountCase{"largest_remainder_51", UINT64_MAX, UINT64_MAX / 138},
                    CountCase{"near_largest_half", (UINT64_MAX / 138 - 1) * 138 + 69, UINT64_MAX / 138}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Folder() ends in a separator, so "Folder() + name" yields the same path that folder_.file(name)
// builds.
class StatFileTest : public ::testing::Test {
 protected:
  std::string Folder() const { return folder_.folder(); }
  void Write(const std::string& name, std::uint64_t size) const {
    testing::WriteFile(folder_.file(name), std::string(size, 'x'));
  }

  testing::TempFolder folder_;
};

TEST_F(StatFileTest, AMissingFileIsAbsent) {
  const FileFacts facts = StatFile(Folder() + "astorb.dat");
  EXPECT_FALSE(facts.exists);
  EXPECT_EQ(facts.size, 0U);
}

// A folder carrying the catalog's name must count as absent, not as a file of some size.
TEST_F(StatFileTest, AFolderIsNotAFile) {
  std::filesystem::create_directory(folder_.file("asteroid.cat"));
  EXPECT_FALSE(StatFile(Folder() + "asteroid.cat").exists);
}

// The time is set through file_clock::from_sys, and StatFile must give back exactly that time on
// Clock, so its conversion must not shift the value.
TEST_F(StatFileTest, SizeAndModificationTimeComeFromTheFileSystem) {
  Write("asteroid.cat", 1379862);
  const auto written = Clock::time_point{} + hours(24 * 19173) + hours(10);
  std::filesystem::last_write_time(folder_.file("asteroid.cat"), std::chrono::file_clock::from_sys(written));
  const FileFacts facts = StatFile(Folder() + "asteroid.cat");
  EXPECT_TRUE(facts.exists);
  EXPECT_EQ(facts.size, 1379862U);
  EXPECT_EQ(facts.modified, written);
}

// The comma expression first creates the empty file with a temporary ofstream that closes at once,
// then passes its path to resize_file. The size of 2^32 + 414 bytes must survive without being cut
// to 32 bits.
TEST_F(StatFileTest, ASizeBeyondFourGibibytesIsNotWrapped) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 138 * 3;  // sparse: takes no disk space
  std::filesystem::resize_file((std::ofstream(folder_.file("asteroid.cat")), folder_.file("asteroid.cat")), size);
  EXPECT_EQ(StatFile(Folder() + "asteroid.cat").size, size);
}

// With every permission removed the file cannot be opened, so a correct size proves that StatFile
// measures without reading. Permissions are restored before the checks.
TEST_F(StatFileTest, AnUnreadableFileIsStillMeasuredWithoutOpeningIt) {
  Write("astorb.dat", 500);
  std::filesystem::permissions(folder_.file("astorb.dat"), std::filesystem::perms::none);
  const FileFacts facts = StatFile(Folder() + "astorb.dat");
  std::filesystem::permissions(folder_.file("astorb.dat"), std::filesystem::perms::owner_all);
  EXPECT_TRUE(facts.exists);
  EXPECT_EQ(facts.size, 500U);
}

// In an empty folder both paths are still built from the folder, neither file exists, and the
// record count is zero.
TEST_F(StatFileTest, ThePanelOfAnEmptyFolderShowsNoFilesAndNoRecords) {
  const StatusPanel panel = ReadStatusPanel(Folder(), kNow);
  EXPECT_EQ(panel.astorb_dat_path, Folder() + "astorb.dat");
  EXPECT_EQ(panel.asteroid_cat_path, Folder() + "asteroid.cat");
  EXPECT_FALSE(panel.astorb.facts.exists);
  EXPECT_FALSE(panel.catalog.facts.exists);
  EXPECT_EQ(panel.record_count, 0U);
}

// A file 36h old gives 2 days, and a catalog 35h in the future gives 1. A catalog of 9.5 records
// rounds up to 10.
TEST(BuildStatusPanelTest, AgesAndCountComeFromTheFactsAndNow) {
  const FileFacts astorb{true, 500, kNow - hours(36)};
  const FileFacts catalog{true, 138 * 9 + 69, kNow + hours(35)};
  const StatusPanel panel = BuildStatusPanel("/data/", astorb, catalog, kNow);
  EXPECT_EQ(panel.astorb.age_days, 2);
  EXPECT_EQ(panel.catalog.age_days, 1);
  EXPECT_EQ(panel.record_count, 10U);
  EXPECT_EQ(panel.asteroid_cat_path, "/data/asteroid.cat");
}

}  // namespace
}  // namespace orbcat
