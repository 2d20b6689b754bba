// orbcat-cli: the headless front end for scheduled catalogue updates.
#include <atomic>
#include <csignal>
#include <iostream>

#include "cli_run.h"
#include "download.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::atomic<bool> g_stop_requested{false};

extern "C" void RequestStop(int) { g_stop_requested.store(true); }

bool StderrIsTerminal() {
#ifdef _WIN32
  return false;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C and a polite kill stop the run at the next check; it then removes its temporary
  // files and leaves the old ones as they were.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  orbcat::cli::Console console{std::cout, std::cerr, StderrIsTerminal(), &g_stop_requested};
  return orbcat::cli::RunCommandLine(arguments, console, orbcat::cli::DownloaderFactory(orbcat::MakeDownloader));
}
