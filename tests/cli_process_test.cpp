// The orbcat-cli program itself, started as a process: it reads orbcat.ini from its own folder,
// and Ctrl+C in the middle of a download leaves the old files as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "download_test_support.h"

namespace orbcat {
namespace {

using download_testing::HttpTestServer;
using download_testing::ReadFile;
using download_testing::ScratchFolder;
using download_testing::WriteFile;

const std::string kOldOrbitFile = "the old astorb.dat\n";
const std::string kOldCatalogue = "the old asteroid.cat\r\n";

// A copy of orbcat-cli in a folder of its own (so that an orbcat.ini can sit next to it) and a
// working folder with old files.
struct Installation {
  Installation() {
    std::filesystem::copy_file(ORBCAT_CLI_PATH, program());
    WriteFile(work.file("astorb.dat"), kOldOrbitFile);
    WriteFile(work.file("asteroid.cat"), kOldCatalogue);
  }
  [[nodiscard]] std::string program() const { return home.file("orbcat-cli"); }

  // Starts the program with `arguments` and the working folder; output goes to files in `home`.
  pid_t Start(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), program());
    arguments.insert(arguments.end(), {"--folder", work.folder()});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, home.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, home.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
  }

  // The exit code, or -1 when the program had to be killed after 30 s.
  static int Wait(pid_t pid) {
    for (int tries = 0; tries < 3000; ++tries) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }

  ScratchFolder home;
  ScratchFolder work;
};

TEST(CliProgram, ReadsOrbcatIniFromItsOwnFolder) {
  const Installation installation;
  WriteFile(installation.home.file("orbcat.ini"),
            "; test settings\n[sources]\nmirror_host = " + HttpTestServer::Get().HostAndPort() + "\n");
  const pid_t pid = installation.Start({"--range", "1", "20"});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Installation::Wait(pid), 0) << ReadFile(installation.home.file("err.txt"));
  EXPECT_EQ(ReadFile(installation.work.file("astorb.dat")), HttpTestServer::Get().First9999Text());
  EXPECT_EQ(ReadFile(installation.work.file("asteroid.cat")).size(), 20u * 138);
}

// Waits (at most 10 s) until the download has written into its temporary file.
bool WaitForDownloadToStart(const std::string& folder) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::error_code error;
    const std::string temporary_file = testing::TemporaryFileIn(folder, "astorb.dat");
    if (!temporary_file.empty() && std::filesystem::file_size(temporary_file, error) > 0 && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(CliProgram, CtrlCDuringDownloadExits130AndKeepsTheOldFiles) {
  const Installation installation;
  const pid_t pid = installation.Start({"--source", "publisher", "--publisher-url", HttpTestServer::Get().Url("/slow")});
  ASSERT_GT(pid, 0);
  const bool started = WaitForDownloadToStart(installation.work.folder());
  ::kill(pid, SIGINT);
  ASSERT_EQ(Installation::Wait(pid), 130);
  ASSERT_TRUE(started);
  EXPECT_EQ(ReadFile(installation.work.file("astorb.dat")), kOldOrbitFile);
  EXPECT_EQ(ReadFile(installation.work.file("asteroid.cat")), kOldCatalogue);
  EXPECT_EQ(installation.work.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
  EXPECT_EQ(ReadFile(installation.home.file("out.txt")), "Connecting FTP site\nDownloading astorb.dat\n");
  EXPECT_EQ(ReadFile(installation.home.file("err.txt")),
            "Interrupted: astorb.dat and asteroid.cat were left as they were.\n");
}

}  // namespace
}  // namespace orbcat
