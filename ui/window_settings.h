// What the window is given from outside: the five web addresses, and (for tests and tools) the
// folder, the clock, the locale and the pause before it closes after a finished run.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <QLocale>
#include <QString>

#include "run_options.h"
#include "status_panel.h"

namespace orbcat::ui {

// The application title: message box captions and the name the desktop shows for the program.
inline const QString kApplicationTitle = QStringLiteral("ASTEROID.CAT ");

// The addresses the window shows and opens. The defaults are those of a start without settings.
struct WindowAddresses {
  std::string publisher_url = "https://ftp.lowell.edu/pub/elgb/astorb.dat.gz";
  std::string mirror_host = "qor";
  std::string link1 = "https://asteroid.lowell.edu/";
  std::string link2 = "https://minorplanetcenter.net/";
  std::string mirror_status_page = "https://qor/astorbceck.asp";

  [[nodiscard]] SourceAddresses Sources() const { return {publisher_url, mirror_host}; }
};

struct WindowEnvironment {
  std::string working_folder;              // with its trailing separator; empty: the executable's folder
  std::function<Clock::time_point()> now;  // empty: the system clock
  std::optional<QLocale> locale;           // empty: the system's regional settings
  std::chrono::milliseconds close_pause{1000};  // between "Finished" and the window closing
};

}  // namespace orbcat::ui
