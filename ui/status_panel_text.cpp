/*
 * Turns status panel figures into text with a caller's locale. Counts always get thousands
 * grouping, and the last-save caption combines the locale's short date with a plain day count.
 */
#include "status_panel_text.h"

#include <QDateTime>

namespace orbcat::ui {

QString GroupedNumber(std::uint64_t value, const QLocale& locale) {
  QLocale grouping = locale;
  // Grouping is forced on in a copy, so the caller's locale is untouched; 1379862 gives
  // "1,379,862" even from a locale set to omit separators.
  grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouping.toString(static_cast<qulonglong>(value));
}

QString SizeCaption(std::uint64_t size, const QLocale& locale) {
  return GroupedNumber(size, locale) + QStringLiteral(" Byte");
}

QString AsteroidCountCaption(std::uint64_t records, const QLocale& locale) {
  return QStringLiteral("there are ") + GroupedNumber(records, locale) + QStringLiteral(" asteroids ");
}

QString LastSavedCaption(const QString& design_caption, Clock::time_point modified, std::int64_t age_days,
                         const QLocale& locale) {
  const qint64 milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(modified.time_since_epoch()).count();
  // fromMSecsSinceEpoch yields local time, so the date is the local calendar day.
  const QDate local_date = QDateTime::fromMSecsSinceEpoch(milliseconds).date();
  // The age uses QString::number, not the locale, so 1234 days reads "1234" without a separator.
  return design_caption + locale.toString(local_date, QLocale::ShortFormat) + QStringLiteral(" - ") +
         QString::number(age_days) + QStringLiteral(" days ago");
}

}  // namespace orbcat::ui
