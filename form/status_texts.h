// The texts of the file status panel and of the run's progress, from their figures. The platform
// gives its regional settings: the thousands separator, the decimal separator and the short date
// text of a time; the digits are grouped by three here, as the design's number format asks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "main_form.h"
#include "run_front_end.h"
#include "status_panel.h"

namespace orbcat::form {

struct RegionalSettings {
  std::string thousands_separator = ",";  // UTF-8; may be empty or longer than one byte
  std::string decimal_separator = ".";
  // The local date of a time in the user's short date format ("6/30/22").
  std::function<std::string(Clock::time_point)> short_date;
};

// Digits in groups of three separated by `separator`, at least one digit: 0 is "0".
std::string GroupedNumber(std::uint64_t value, std::string_view separator);

// "1,379,862 Byte"
std::string SizeCaption(std::uint64_t size, std::string_view separator);

// "there are 9,999 asteroids "
std::string AsteroidCountCaption(std::uint64_t records, std::string_view separator);

// The design caption, the short date, " - ", the age as plain digits and " days ago".
std::string LastSavedCaption(std::string_view design_caption, std::string_view short_date, std::int64_t age_days);

// The captions the panel sets when the window is first shown. A file that is absent leaves its
// date and size labels as designed (nullopt); the count is always set.
struct StatusPanelTexts {
  std::optional<std::string> astorb_last_saved;   // LastSaved_Astorb
  std::optional<std::string> catalog_last_saved;  // LastSaved_Asteroid
  std::optional<std::string> astorb_size;         // Astorb_dat_size
  std::optional<std::string> catalog_size;        // Asteroid_cat_size
  std::string asteroid_count;                     // Asteroid
};

StatusPanelTexts PanelTexts(const MainForm& form, const StatusPanel& panel, const RegionalSettings& regional);

// The progress shown in the status bar during a run: "Downloading 1.5 of 3.0 MB" ("Downloading
// 1.5 MB" while the size is unknown), "Converting: 16,384 lines".
std::string ProgressText(const RunProgress& progress, const RegionalSettings& regional);

// How far the run is, in thousandths; nullopt while the total is unknown (a busy bar).
std::optional<int> ProgressPermille(const RunProgress& progress);

}  // namespace orbcat::form
