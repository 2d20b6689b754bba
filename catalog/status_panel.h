// What the window's status panel shows about the two files in the working folder: when each was
// last written and how many days ago, its size, and how many records the catalogue holds. The
// arithmetic lives here, free of any window code; the window only formats the numbers.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orbcat {

using Clock = std::chrono::system_clock;

// Facts about a file that need no open file: the panel only looks, it never reads.
struct FileFacts {
  bool exists = false;  // a regular file is there
  std::uint64_t size = 0;
  Clock::time_point modified{};
};

// Stats `path` (no open, no read). A missing path, a folder or anything unreadable is "absent".
FileFacts StatFile(const std::string& path) noexcept;

// Whole days between `modified` and `now`, halves rounded up: |now - modified| in days plus one
// half, with the fraction dropped. A time in the future counts like one in the past.
std::int64_t AgeInDays(Clock::time_point modified, Clock::time_point now) noexcept;

// Records in a catalogue of `size` bytes: size / 138 rounded to the nearest whole number, halves
// up, so 138 * k + 69 bytes count as k + 1.
std::uint64_t CatalogRecordCount(std::uint64_t size) noexcept;

struct FileStatus {
  FileFacts facts;
  std::int64_t age_days = 0;  // meaningful only when facts.exists
};

struct StatusPanel {
  std::string astorb_dat_path;
  std::string asteroid_cat_path;
  FileStatus astorb;
  FileStatus catalog;
  std::uint64_t record_count = 0;  // 0 when there is no catalogue
};

// Everything the panel shows, from the folder (ending in its separator), the facts of its two
// files and the current time.
StatusPanel BuildStatusPanel(const std::string& folder, const FileFacts& astorb, const FileFacts& catalog,
                             Clock::time_point now);

// Stats the two files of `folder` and builds the panel.
StatusPanel ReadStatusPanel(const std::string& folder, Clock::time_point now);

}  // namespace orbcat
