// orbcat-cli: the headless front end for scheduled catalogue updates.
#include <atomic>
#include <csignal>
#include <iostream>

#include "cli_run.h"
#include "download.h"

#ifdef _WIN32
#include <io.h>

#include <cstdio>
#include <ostream>

#include "console_win32.h"
#else
#include <unistd.h>
#endif

namespace {

int RunWith(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool progress,
            const std::atomic<bool>* stop) {
  orbcat::cli::Console console{out, err, progress, stop};
  return orbcat::cli::RunCommandLine(arguments, console, orbcat::cli::DownloaderFactory(orbcat::MakeDownloader));
}

}  // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16, whatever the code page; text goes out as UTF-16 to a console and
// as UTF-8 to a file or pipe. Ctrl+C, Ctrl+Break and closing the console stop the run as SIGINT
// does on Linux: old files kept, temporary files removed, exit code 130.
int wmain(int argc, wchar_t** argv) {
  using namespace orbcat::cli::win32;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  ConsoleBuffer out_buffer(STD_OUTPUT_HANDLE);
  ConsoleBuffer err_buffer(STD_ERROR_HANDLE);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  const int code = RunWith(Utf8Arguments(argc, argv), out, err, _isatty(_fileno(stderr)) != 0, &StopFlag());
  out.flush();
  err.flush();
  RunFinished();
  return code;
}
#else
namespace {
std::atomic<bool> g_stop_requested{false};
extern "C" void RequestStop(int) { g_stop_requested.store(true); }
}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C and a polite kill stop the run at the next check; it then removes its temporary
  // files and leaves the old ones as they were.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunWith(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0, &g_stop_requested);
}
#endif
