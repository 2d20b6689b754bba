// Renders the main window as it opens on a folder holding both files, and saves it as an image:
// window-screenshot OUTPUT.png
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include "Main.h"
#include "record_format.h"

namespace {

// Makes a file of `size` bytes without writing any content, then moves its modification time `age`
// back from now. Any failure to create or size the file stops the tool through qFatal.
void WriteSample(const QString& path, qint64 size, std::chrono::hours age) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) qFatal("cannot write %s", qPrintable(path));
  file.close();
  // Stays on file_clock because last_write_time takes that clock's time points. With 36 hours, the
  // file looks saved a day and a half before the screenshot.
  const auto written = std::chrono::file_clock::now() - age;
  std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), written);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Checked after QApplication has taken its own options out of argc and argv, so only the output
  // path remains.
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-screenshot OUTPUT.png\n");
    return 2;
  }
  QGuiApplication::setApplicationDisplayName(orbcat::ui::kApplicationTitle);
  QTemporaryDir scratch;
  // Ends in a slash because the sample names below are joined to it by plain concatenation.
  const QString folder = scratch.filePath(QStringLiteral("SkyMap Pro 11/Data/"));
  QDir().mkpath(folder);
  WriteSample(folder + QStringLiteral("astorb.dat"), 2'005'234, std::chrono::hours(36));
  // A whole number of catalogue records, 9999 of them.
  WriteSample(folder + QStringLiteral("asteroid.cat"), 9999 * static_cast<qint64>(orbcat::kCatalogRecordLength),
              std::chrono::hours(35));

  orbcat::ui::WindowEnvironment environment;
  environment.working_folder = QFile::encodeName(folder).toStdString();
  // Default addresses and downloader: the tool only renders the window and never starts a run.
  TMainForm form({}, {}, environment);
  form.show();
  // Lets the events queued by show() run before grab() renders the window.
  QApplication::processEvents();
  const QPixmap shot = form.grab();
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "window-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d, font %s %dpx\n", argv[1], shot.width(), shot.height(), qPrintable(form.font().family()),
              form.font().pixelSize());
  return 0;
}
