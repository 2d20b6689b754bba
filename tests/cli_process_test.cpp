// The orbcat-cli program itself, started as a process: it reads orbcat.ini from its own folder,
// and Ctrl+C in the middle of a download leaves the old files as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "child_process.h"
#include "download_test_support.h"

namespace orbcat {
namespace {

using download_testing::HttpTestServer;
using testing::ChildProcess;
using testing::ChildResult;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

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

  // Starts the program with `arguments` and the working folder.
  [[nodiscard]] ChildProcess Start(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--folder", work.folder()});
    return ChildProcess(program(), arguments);
  }

  TempFolder home;
  TempFolder work;
};

TEST(CliProgram, ReadsOrbcatIniFromItsOwnFolder) {
  const Installation installation;
  WriteFile(installation.home.file("orbcat.ini"),
            "; test settings\n[sources]\nmirror_host = " + HttpTestServer::Get().HostAndPort() + "\n");
  const ChildResult result = installation.Start({"--range", "1", "20"}).Wait();
  ASSERT_TRUE(result.exited);
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(ReadFile(installation.work.file("astorb.dat")), HttpTestServer::Get().First9999Text());
  EXPECT_EQ(ReadFile(installation.work.file("asteroid.cat")).size(), 20u * 138);
}

TEST(CliProgram, CtrlCDuringDownloadExits130AndKeepsTheOldFiles) {
  const Installation installation;
  ChildProcess run = installation.Start({"--source", "publisher", "--publisher-url", HttpTestServer::Get().Url("/slow")});
  // Started once the download has written into its temporary file.
  const bool started = !run.WaitForTemporaryFile(installation.work.folder(), "astorb.dat", 1).empty();
  run.Signal(SIGINT);
  const ChildResult result = run.Wait();
  ASSERT_TRUE(result.exited);
  ASSERT_EQ(result.code, 130);
  ASSERT_TRUE(started);
  EXPECT_EQ(ReadFile(installation.work.file("astorb.dat")), kOldOrbitFile);
  EXPECT_EQ(ReadFile(installation.work.file("asteroid.cat")), kOldCatalogue);
  EXPECT_EQ(installation.work.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
  EXPECT_EQ(result.out, "Connecting FTP site\nDownloading astorb.dat\n");
  EXPECT_EQ(result.err, "Interrupted: astorb.dat and asteroid.cat were left as they were.\n");
}

}  // namespace
}  // namespace orbcat
