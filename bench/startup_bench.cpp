// Times the window's start on a folder: from main() to the window shown with its status panel
// filled, then quits. The panel only looks at the files' metadata, so the time must not grow
// with their size.
//
//   startup-bench FOLDER
#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QLabel>

#include "Main.h"

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup-bench FOLDER\n");
    return 2;
  }
  QApplication application(argc, argv);
  orbcat::ui::WindowEnvironment environment;
  environment.working_folder = std::string(argv[1]) + "/";
  TMainForm form({}, {}, environment);
  form.show();
  QApplication::processEvents();
  const auto shown = std::chrono::steady_clock::now();
  const QString count = form.Asteroid->text();
  if (!count.startsWith(QStringLiteral("there are "))) {
    std::fprintf(stderr, "startup-bench: the status panel was not filled\n");
    return 1;
  }
  std::printf("window shown and panel filled after %.1f ms (%s; %s)\n",
              std::chrono::duration<double, std::milli>(shown - started).count(), qPrintable(count),
              qPrintable(form.Astorb_dat_size->text()));
  return 0;
}
