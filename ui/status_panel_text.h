// The status panel's numbers and dates as text, in the regional settings of a given locale.
#pragma once

#include <cstdint>

#include <QLocale>
#include <QString>

#include "status_panel.h"

namespace orbcat::ui {

// Digits in groups of three with the locale's thousands separator, at least one digit ("0").
QString GroupedNumber(std::uint64_t value, const QLocale& locale);

// "1,379,862 Byte"
QString SizeCaption(std::uint64_t size, const QLocale& locale);

// "there are 9,999 asteroids "
QString AsteroidCountCaption(std::uint64_t records, const QLocale& locale);

// The design caption followed by the local date of `modified` in the short date format, " - ",
// the age as plain digits and " days ago": "Astorb.dat last download 6/30/22 - 2 days ago".
QString LastSavedCaption(const QString& design_caption, Clock::time_point modified, std::int64_t age_days,
                         const QLocale& locale);

}  // namespace orbcat::ui
