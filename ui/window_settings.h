// What the window is given from outside: the five web addresses, and (for tests and tools) the
// folder, the clock, the locale and the pause before it closes after a finished run.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QLocale>
#include <QString>

#include "message_boxes.h"
#include "qt_text.h"
#include "run_options.h"
#include "run_session.h"
#include "settings.h"
#include "status_panel.h"

namespace orbcat::ui {

// The application title: message box captions and the name the desktop shows for the program.
inline const QString kApplicationTitle = Utf8(orbcat::form::kApplicationTitle);

// The addresses the window shows and opens, and the download's stall timeout: the program's
// settings (built-in defaults, or orbcat.ini beside the executable).
using WindowAddresses = Settings;

struct WindowEnvironment {
  std::string working_folder;              // with its trailing separator; empty: the executable's folder
  std::function<Clock::time_point()> now;  // empty: the system clock
  std::optional<QLocale> locale;           // empty: the system's regional settings
  std::chrono::milliseconds close_pause{orbcat::form::kClosePause};  // between "Finished" and the window closing
};

}  // namespace orbcat::ui
