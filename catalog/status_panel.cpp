/*
 * Gathers what the status panel shows about a folder's two files. ReadStatusPanel stats each path
 * with StatFile, without opening it, and hands the facts and the time to BuildStatusPanel.
 * BuildStatusPanel derives an age and a record count only for a file that exists. A failed stat
 * leaves the file's facts at their defaults, so the panel shows that file as absent.
 */
#include "status_panel.h"

#include <filesystem>
#include <system_error>

#include "os_calls.h"
#include "record_format.h"
#include "run_paths.h"

namespace orbcat {

FileFacts StatFile(const std::string& path) noexcept {
  FileFacts facts;
  std::error_code error;
  const std::filesystem::path file = FsPath(path);
  // A missing path and a folder both fail the regular-file test and return the absent defaults.
  if (!std::filesystem::is_regular_file(file, error) || error) return facts;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return facts;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, error);
  if (error) return facts;
  facts.exists = true;
  facts.size = static_cast<std::uint64_t>(size);
  // The write time is converted from the file clock to the system clock, so that it can be
  // compared with `now`.
  facts.modified = std::chrono::time_point_cast<Clock::duration>(std::chrono::file_clock::to_sys(written));
  return facts;
}

std::int64_t AgeInDays(Clock::time_point modified, Clock::time_point now) noexcept {
  // Whole milliseconds keep the halves exact: 36 hours is 1.5 days and must give 2.
  using Milliseconds = std::chrono::duration<std::int64_t, std::milli>;
  const auto span = std::chrono::duration_cast<Milliseconds>(now - modified);
  // Taking the magnitude makes one day ahead give the same age as one day behind.
  const std::int64_t magnitude = span.count() < 0 ? -span.count() : span.count();
  constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;
  // Worked case: 36 hours is 129600000 ms, plus 43200000 gives 172800000, which divided by
  // 86400000 gives 2. Eleven hours gives 0.
  return (magnitude + kDay / 2) / kDay;
}

std::uint64_t CatalogRecordCount(std::uint64_t size) noexcept {
  // Integer form of round(size / 138.0) with halves up; exact for every 64-bit size.
  return size / kCatalogRecordLength + (size % kCatalogRecordLength >= (kCatalogRecordLength + 1) / 2 ? 1 : 0);
}

StatusPanel BuildStatusPanel(const std::string& folder, const FileFacts& astorb, const FileFacts& catalog,
                             Clock::time_point now) {
  StatusPanel panel;
  const RunPaths paths = PathsInFolder(folder);
  panel.astorb_dat_path = paths.astorb_dat;
  panel.asteroid_cat_path = paths.asteroid_cat;
  // A missing file gets age 0, which the panel should not show.
  panel.astorb = {astorb, astorb.exists ? AgeInDays(astorb.modified, now) : 0};
  panel.catalog = {catalog, catalog.exists ? AgeInDays(catalog.modified, now) : 0};
  panel.record_count = catalog.exists ? CatalogRecordCount(catalog.size) : 0;
  return panel;
}

StatusPanel ReadStatusPanel(const std::string& folder, Clock::time_point now) {
  const RunPaths paths = PathsInFolder(folder);
  return BuildStatusPanel(folder, StatFile(paths.astorb_dat), StatFile(paths.asteroid_cat), now);
}

}  // namespace orbcat
