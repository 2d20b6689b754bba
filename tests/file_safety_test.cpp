// What the run does with hostile or unusual files in its folder: links planted where it writes,
// FIFOs, devices and folders where it reads, permission bits of the files it replaces, and
// astorb.dat files of one endless line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "os_calls.h"
#include "record_format.h"
#include "recording_front_end.h"
#include "run.h"
#include "test_support.h"
#include "text_files.h"

namespace orbcat {
namespace {

using testing::NumberedRecords;
using testing::ReadFile;
using testing::RecordingFrontEnd;
using testing::TempFolder;
using testing::WriteFile;

const std::string kOldCatalog = "old catalogue, must survive\r\n";
const std::string kVictimText = "a file outside the folder, must survive\n";

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777U : 0U;
}

bool IsLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(path, error);
}

class FileSafetyTest : public ::testing::Test {
 protected:
  RunResult Run(bool conversion_only = true, const Downloader& download = {}) {
    RunOptions options;
    options.mode = SelectionMode::kAll;
    options.conversion_only = conversion_only;
    const Downloader fetch = download ? download : [this](const std::string&, const std::string&, RunFrontEnd&) {
      downloaded = true;
      return DownloadResult::Done();
    };
    return ExecuteRun(options, LineRange{}, PathsInFolder(folder.folder()), {"https://pub.example/a.gz", "mirror"},
                      fetch, front_end);
  }

  TempFolder folder;
  TempFolder elsewhere;  // where a planted link points
  RecordingFrontEnd front_end;
  bool downloaded = false;
};

// Links planted under the temporary names, before the run and during it: nothing is written
// through them, the catalogue ends up a regular file, and the link's target is untouched.
std::string g_planted_target;
int PlantLinkThenCreate(const char* path, unsigned mode) {
  static int planted = 0;
  if (planted++ == 0 && ::symlink(g_planted_target.c_str(), path) != 0) return -1;
  return RealOsCalls().create_new(path, mode);
}

TEST_F(FileSafetyTest, LinksUnderTemporaryNamesAreNeverWrittenThrough) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  WriteFile(elsewhere.file("victim"), kVictimText);
  g_planted_target = elsewhere.file("victim");
  ASSERT_EQ(::symlink(g_planted_target.c_str(), folder.file("asteroid.cat.part").c_str()), 0);
  ASSERT_EQ(::symlink(g_planted_target.c_str(), folder.file("asteroid.cat.0badc0de.part").c_str()), 0);
  OsCalls calls = RealOsCalls();
  calls.create_new = PlantLinkThenCreate;  // a link appears under the very name the run picked
  const ScopedOsCalls use(calls);

  EXPECT_EQ(Run().outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(elsewhere.file("victim")), kVictimText);
  EXPECT_FALSE(IsLink(folder.file("asteroid.cat")));
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 3 * kCatalogRecordLength);
  // The two leftovers were removed as links; the one planted mid-run is another's, and stays.
  std::vector<std::string> names = folder.Names();
  ASSERT_EQ(names.size(), 3U);
  EXPECT_TRUE(ReplacementFile::IsTemporaryNameFor(names[1], "asteroid.cat")) << names[1];
  EXPECT_TRUE(IsLink(folder.file(names[1])));
}

// Someone swaps the temporary file for a link while it is written: the swap is caught before the
// rename, so asteroid.cat never becomes that link.
TEST_F(FileSafetyTest, TemporaryFileSwappedForALinkIsNotMovedIntoPlace) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  WriteFile(elsewhere.file("victim"), kVictimText);
  static const TempFolder* watched = nullptr;
  static std::string target;
  watched = &folder;
  target = elsewhere.file("victim");
  OsCalls calls = RealOsCalls();
  calls.sync = [](int fd) {
    const std::string temporary = testing::TemporaryFileIn(watched->folder(), "asteroid.cat");
    if (!temporary.empty()) {
      ::unlink(temporary.c_str());
      if (::symlink(target.c_str(), temporary.c_str()) != 0) return -1;
    }
    return RealOsCalls().sync(fd);
  };
  const ScopedOsCalls use(calls);

  const RunResult result = Run();
  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(result.message, "File access denied");
  EXPECT_NE(result.diagnostic.find("was replaced while it was being written"), std::string::npos) << result.diagnostic;
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  EXPECT_FALSE(IsLink(folder.file("asteroid.cat")));
  EXPECT_EQ(ReadFile(elsewhere.file("victim")), kVictimText);
}

TEST_F(FileSafetyTest, ReplacedFilesKeepTheirPermissionBitsAndNewOnesFollowTheUmask) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(3));
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  ASSERT_EQ(::chmod(folder.file("asteroid.cat").c_str(), 0640), 0);
  EXPECT_EQ(Run().outcome, RunOutcome::kFinished);
  EXPECT_EQ(ModeOf(folder.file("asteroid.cat")), 0640U);

  ASSERT_EQ(::unlink(folder.file("asteroid.cat").c_str()), 0);
  const mode_t umask_was = ::umask(027);
  EXPECT_EQ(Run().outcome, RunOutcome::kFinished);
  ::umask(umask_was);
  EXPECT_EQ(ModeOf(folder.file("asteroid.cat")), 0640U);  // 0666 less the umask
}

// A link in place of asteroid.cat is read through (the status panel) but the rename replaces the
// link itself; the file it pointed to stays as it was.
TEST_F(FileSafetyTest, LinkInPlaceOfTheCatalogueIsReplacedNotWrittenThrough) {
  WriteFile(folder.file("astorb.dat"), NumberedRecords(2));
  WriteFile(elsewhere.file("catalogue"), kOldCatalog);
  ASSERT_EQ(::symlink(elsewhere.file("catalogue").c_str(), folder.file("asteroid.cat").c_str()), 0);
  EXPECT_EQ(Run().outcome, RunOutcome::kFinished);
  EXPECT_FALSE(IsLink(folder.file("asteroid.cat")));
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")).size(), 2 * kCatalogRecordLength);
  EXPECT_EQ(ReadFile(elsewhere.file("catalogue")), kOldCatalog);
}

// Something that is not a regular file where the run reads or writes: refused at once, before
// any download, and never opened for reading (a FIFO would block, /dev/zero never ends).
struct OddFileCase {
  const char* name;
  const char* file;  // "astorb.dat" or "asteroid.cat"
  enum Kind { kFifo, kFolder, kLinkToDevZero, kDanglingLink } kind;
  bool conversion_only;
  const char* message;
  const char* reason;  // the diagnostic after "PATH: "
};

void PrintTo(const OddFileCase& test_case, std::ostream* out) { *out << test_case.name; }

void MakeOddFile(const std::string& path, OddFileCase::Kind kind) {
  switch (kind) {
    case OddFileCase::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case OddFileCase::kFolder: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
    case OddFileCase::kLinkToDevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case OddFileCase::kDanglingLink: ASSERT_EQ(::symlink("/nonexistent/orbcat-nothing", path.c_str()), 0); break;
  }
}

class OddFileTest : public FileSafetyTest, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddFileTest, IsRefusedBeforeAnyTrafficAndNeverRead) {
  const OddFileCase& test_case = GetParam();
  const std::string other = std::string(test_case.file) == "astorb.dat" ? "asteroid.cat" : "astorb.dat";
  WriteFile(folder.file(other), other == "astorb.dat" ? NumberedRecords(2) : kOldCatalog);
  MakeOddFile(folder.file(test_case.file), test_case.kind);

  const RunResult result = Run(test_case.conversion_only);
  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(result.error_kind, ErrorKind::kFile);
  EXPECT_EQ(result.message, test_case.message);
  EXPECT_EQ(result.diagnostic, folder.file(test_case.file) + ": " + test_case.reason);
  EXPECT_FALSE(downloaded);
  EXPECT_EQ(ReadFile(folder.file(other)), other == "astorb.dat" ? NumberedRecords(2) : kOldCatalog);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddFileTest,
    ::testing::Values(
        OddFileCase{"AstorbIsAFifo", "astorb.dat", OddFileCase::kFifo, true, "File access denied", "not a regular file"},
        OddFileCase{"AstorbIsAFifoBeforeADownload", "astorb.dat", OddFileCase::kFifo, false, "File access denied",
                    "not a regular file"},
        OddFileCase{"AstorbIsAFolder", "astorb.dat", OddFileCase::kFolder, true, "File access denied", "not a regular file"},
        OddFileCase{"AstorbLinksToDevZero", "astorb.dat", OddFileCase::kLinkToDevZero, true, "File access denied",
                    "not a regular file"},
        OddFileCase{"AstorbIsADanglingLink", "astorb.dat", OddFileCase::kDanglingLink, true, "File not found",
                    "No such file or directory"},
        OddFileCase{"CatalogueIsAFifo", "asteroid.cat", OddFileCase::kFifo, true, "File access denied", "not a regular file"},
        OddFileCase{"CatalogueIsAFolderBeforeADownload", "asteroid.cat", OddFileCase::kFolder, false,
                    "File access denied", "not a regular file"},
        OddFileCase{"CatalogueLinksToDevZero", "asteroid.cat", OddFileCase::kLinkToDevZero, true, "File access denied",
                    "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// One endless line (no line end at all) converts into one record, cut as any line is, and a stop
// request is honoured in the middle of it.
TEST_F(FileSafetyTest, EndlessLineConvertsIntoOneRecord) {
  std::string astorb = testing::kCeresRecord;
  astorb.append(std::size_t{5} << 20, '7');  // 5 MiB of digits after the record, no line end
  WriteFile(folder.file("astorb.dat"), astorb + "\n" + testing::kHertzsprungRecord + "\n");
  EXPECT_EQ(Run().outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")),
            testing::kCeresCatalogLine + "\r\n" + ConvertAstorbLine(testing::kHertzsprungRecord) + "\r\n");
}

TEST_F(FileSafetyTest, StopInsideAnEndlessLineEndsTheRun) {
  WriteFile(folder.file("astorb.dat"), std::string(std::size_t{16} << 20, 'x'));
  WriteFile(folder.file("asteroid.cat"), kOldCatalog);
  int asked = 0;
  front_end.stop_when = [&asked](const RecordingFrontEnd&) { return ++asked > 3; };  // after a few buffers
  const RunResult result = Run();
  EXPECT_EQ(result.outcome, RunOutcome::kInterrupted);
  EXPECT_EQ(result.message, kInterruptedText);
  EXPECT_EQ(ReadFile(folder.file("asteroid.cat")), kOldCatalog);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

}  // namespace
}  // namespace orbcat
