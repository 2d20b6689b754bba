/*
 * Turns file and run figures into the status panel captions and progress texts, using the
 * platform's separators and date format. GroupedNumber underlies sizes, counts, line counts and
 * megabytes. PanelTexts takes each last-saved caption's leading text from the form's own label,
 * and gives nullopt for a file that does not exist.
 */
#include "status_texts.h"

namespace orbcat::form {
namespace {

// Megabytes (10^6 bytes) to one decimal, rounded half up: "1,234.5".
std::string Megabytes(std::uint64_t bytes, const RegionalSettings& regional) {
  // Rounds to tenths of a megabyte: 1,550,000 bytes gives 15 plus 1 for the remainder of 50,000,
  // so 16 tenths, shown as "1.6".
  const std::uint64_t tenths = bytes / 100000 + (bytes % 100000 >= 50000 ? 1 : 0);
  return GroupedNumber(tenths / 10, regional.thousands_separator) + regional.decimal_separator +
         std::to_string(tenths % 10);
}

std::optional<std::string> LastSaved(const MainForm& form, std::string_view label, const FileStatus& file,
                                     const RegionalSettings& regional) {
  if (!file.facts.exists) return std::nullopt;
  // Without a short_date function, the date part is empty and the rest of the caption is still
  // built.
  const std::string date = regional.short_date ? regional.short_date(file.facts.modified) : std::string();
  // The design caption comes from the label with this name on the form, so it is kept whatever the
  // form shows there.
  return LastSavedCaption(form.Find(label).text, date, file.age_days);
}

std::optional<std::string> Size(const FileStatus& file, const RegionalSettings& regional) {
  if (!file.facts.exists) return std::nullopt;
  return SizeCaption(file.facts.size, regional.thousands_separator);
}

}  // namespace

std::string GroupedNumber(std::uint64_t value, std::string_view separator) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t index = 0; index < digits.size(); ++index) {
    // A separator goes before each digit with a multiple of three digits left: "1234567" takes one
    // at index 1 (six left) and index 4 (three left), giving "1,234,567".
    if (index > 0 && (digits.size() - index) % 3 == 0) grouped += separator;
    grouped += digits[index];
  }
  return grouped;
}

std::string SizeCaption(std::uint64_t size, std::string_view separator) {
  return GroupedNumber(size, separator) + " Byte";
}

std::string AsteroidCountCaption(std::uint64_t records, std::string_view separator) {
  return "there are " + GroupedNumber(records, separator) + " asteroids ";
}

std::string LastSavedCaption(std::string_view design_caption, std::string_view short_date, std::int64_t age_days) {
  return std::string(design_caption) + std::string(short_date) + " - " + std::to_string(age_days) + " days ago";
}

StatusPanelTexts PanelTexts(const MainForm& form, const StatusPanel& panel, const RegionalSettings& regional) {
  StatusPanelTexts texts;
  texts.astorb_last_saved = LastSaved(form, "LastSaved_Astorb", panel.astorb, regional);
  texts.catalog_last_saved = LastSaved(form, "LastSaved_Asteroid", panel.catalog, regional);
  texts.astorb_size = Size(panel.astorb, regional);
  texts.catalog_size = Size(panel.catalog, regional);
  texts.asteroid_count = AsteroidCountCaption(panel.record_count, regional.thousands_separator);
  return texts;
}

std::string ProgressText(const RunProgress& progress, const RegionalSettings& regional) {
  if (progress.stage == RunStage::kConversion) {
    return "Converting: " + GroupedNumber(progress.lines, regional.thousands_separator) + " lines";
  }
  // Any stage other than conversion is shown as a download.
  std::string text = "Downloading " + Megabytes(progress.done, regional);
  if (progress.total > 0) text += " of " + Megabytes(progress.total, regional);
  return text + " MB";
}

std::optional<int> ProgressPermille(const RunProgress& progress) {
  if (progress.total == 0) return std::nullopt;
  // Done is capped at the total, so the result stays within 0 to 1000.
  const std::uint64_t done = progress.done < progress.total ? progress.done : progress.total;
  // done * 1000 cannot overflow for any file this program could hold: 2^64 / 1000 bytes is 18 PB.
  return static_cast<int>(done * 1000 / progress.total);
}

}  // namespace orbcat::form
