// What only Windows has, checked in-process under Wine: UTF-8 paths through the wide calls,
// paths past 260 characters, a catalogue held open by another program, Windows' error numbers,
// devices, the temporary file's creation flags, and the console's control events. Where Wine
// cannot show a behaviour (reparse points, console events, path-length limits of Windows
// itself), the code path is checked directly: the flags passed, the handler called.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <sstream>

#include "cli_run.h"
#include "console_win32.h"
#include "folder_lock.h"
#include "os_calls.h"
#include "recording_front_end.h"
#include "record_format.h"
#include "run.h"
#include "run_error.h"
#include "test_support.h"
#include "text_files.h"
#include "win32_paths.h"

namespace orbcat {
namespace {

using testing::NumberedRecords;
using testing::RecordingFrontEnd;
using testing::TempFolder;

const std::string kUnicodeName = "Donn\xC3\xA9" "es \xC3\xBC \xD0\x96 \xE6\x98\x9F";  // "Données ü Ж 星"
// Contents of a pre-existing asteroid.cat; tests compare against it after a run fails or is
// stopped, to show the old catalogue was left as it was.
const std::string kOldCatalog = "old catalogue, must survive\r\n";

// Files under UTF-8 names, written and read through the wide calls.
void WriteUtf8(const std::string& path, const std::string& content) {
  // Binary mode keeps CR LF exactly as given, with no newline translation.
  std::ofstream(FsPath(path), std::ios::binary) << content;
}
std::string ReadUtf8(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  // Reads the whole file; a file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<std::string> NamesIn(const std::string& folder) {
  // Sorted so the result can be compared with vectors written in alphabetical order.
  std::vector<std::string> names = FolderEntries(folder);
  std::sort(names.begin(), names.end());
  return names;
}

// Conversion-only runs must never download; if one does, the test fails, but a failed result is
// still returned so the run can finish.
DownloadResult NoDownload(const std::string&, const std::string&, RunFrontEnd&) {
  ADD_FAILURE() << "no download expected";
  return DownloadResult::Failed(DownloadCause::kOther, "unexpected");
}

RunResult ConvertAll(const std::string& folder, RecordingFrontEnd& front_end) {
  RunOptions options;
  options.mode = SelectionMode::kAll;
  options.conversion_only = true;
  return ExecuteRun(options, LineRange{}, PathsInFolder(folder), {}, NoDownload, front_end);
}

std::string UnicodeFolderIn(const TempFolder& scratch) {
  // The result ends in a backslash so callers can append file names directly.
  const std::string folder = scratch.file("") + kUnicodeName;
  std::filesystem::create_directory(FsPath(folder));
  return folder + "\\";
}

TEST(WindowsPaths, ARunWorksInAFolderWithANameOutsideTheCodePage) {
  const TempFolder scratch;
  const std::string folder = UnicodeFolderIn(scratch);
  WriteUtf8(folder + "astorb.dat", NumberedRecords(5));
  RecordingFrontEnd front_end;
  const RunResult result = ConvertAll(folder, front_end);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished) << result.message << " " << result.diagnostic;
  // The catalogue has a fixed record length, so 5 input records give exactly 5 *
  // kCatalogRecordLength bytes.
  EXPECT_EQ(ReadUtf8(folder + "asteroid.cat").size(), 5 * kCatalogRecordLength);
  // Only the two data files remain, so no temporary or lock file is left behind.
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

TEST(WindowsPaths, TheCommandLineTakesSuchAFolderAsUtf16AndRunsInIt) {
  const TempFolder scratch;
  const std::string folder = UnicodeFolderIn(scratch);
  WriteUtf8(folder + "astorb.dat", NumberedRecords(3));
  // Windows hands a program its arguments as UTF-16; Utf8Arguments must turn the folder back into
  // the same UTF-8 bytes.
  std::wstring wide_folder = win32::WideFromUtf8(folder);
  std::wstring program = L"orbcat-cli.exe", convert = L"--convert-only", all = L"--all", option = L"--folder";
  wchar_t* argv[] = {program.data(), convert.data(), all.data(), option.data(), wide_folder.data()};
  const std::vector<std::string> arguments = cli::win32::Utf8Arguments(5, argv);
  EXPECT_EQ(arguments.back(), folder);
  std::ostringstream out, err;
  cli::Console console{out, err, false, nullptr};
  EXPECT_EQ(cli::RunCommandLine(arguments, console, Downloader{}), 0) << err.str();
  EXPECT_EQ(ReadUtf8(folder + "asteroid.cat").size(), 3 * kCatalogRecordLength);
}

TEST(WindowsPaths, LongPathsGetThePrefixThatLiftsTheLimit) {
  // A short path is only widened, with no prefix.
  EXPECT_EQ(win32::SeamPath("C:\\data\\asteroid.cat"), L"C:\\data\\asteroid.cat");
  const std::string deep = "C:\\data\\" + std::string(300, 'x') + "/asteroid.cat";
  EXPECT_EQ(win32::SeamPath(deep), L"\\\\?\\C:\\data\\" + std::wstring(300, L'x') + L"\\asteroid.cat");
  const std::string share = "\\\\server\\share\\" + std::string(300, 'y');
  EXPECT_EQ(win32::SeamPath(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'y'));
  // Invalid UTF-8 yields an empty path rather than a lossily converted name.
  EXPECT_EQ(win32::SeamPath("\xFF not UTF-8"), L"") << "never some other name";
}

TEST(WindowsPaths, ARunWorksInAFolderPast260Characters) {
  const TempFolder scratch;
  std::string folder = scratch.file("");
  // Each level adds 61 characters (60 letters and a backslash) until the folder reaches 300; from
  // a 40-character scratch path that is 101, 162, 223, 284, 345, so five levels. Each is created
  // through SeamPath because the deeper ones exceed the plain limit.
  for (int level = 0; folder.size() < 300; ++level) {
    folder += std::string(60, static_cast<char>('a' + level)) + "\\";
    ASSERT_TRUE(CreateDirectoryW(win32::SeamPath(folder).c_str(), nullptr)) << GetLastError();
  }
  WriteUtf8(folder + "astorb.dat", NumberedRecords(4));
  RecordingFrontEnd front_end;
  const RunResult result = ConvertAll(folder, front_end);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished) << result.message << " " << result.diagnostic;
  EXPECT_EQ(StatPath(folder + "asteroid.cat").size, 4 * kCatalogRecordLength);
}

// The planetarium keeps asteroid.cat open without sharing it: the run stops right after
// "Converting astorb.dat", before anything is written, with Windows' own number.
TEST(WindowsFiles, ACatalogueHeldOpenFailsBeforeConvertingWithIoError32) {
  const TempFolder scratch;
  const std::string folder = scratch.file("");
  WriteUtf8(folder + "astorb.dat", NumberedRecords(5));
  WriteUtf8(folder + "asteroid.cat", kOldCatalog);
  // Share mode 0 means any other open of the file fails with a sharing violation, Windows error
  // 32.
  HANDLE held = CreateFileW(win32::SeamPath(folder + "asteroid.cat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RecordingFrontEnd front_end;
  const RunResult result = ConvertAll(folder, front_end);
  // Closed before the checks so the catalogue can be read back.
  CloseHandle(held);
  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(WithFullStop(result.message), "I/O error 32.");
  // The failure came at the conversion step, not later.
  EXPECT_EQ(front_end.status_log.back(), "Converting astorb.dat");
  EXPECT_EQ(ReadUtf8(folder + "asteroid.cat"), kOldCatalog);
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

TEST(WindowsFiles, AMissingFolderIsAnInvalidFilename) {
  const TempFolder scratch;
  RecordingFrontEnd front_end;
  // The table below maps error 3 to this text.
  const RunResult result = ConvertAll(scratch.file("missing") + "\\", front_end);
  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(result.message, "Invalid filename");
}

TEST(WindowsFiles, OnlyRegularFilesAreOpenedForReading) {
  const TempFolder scratch;
  // (CON too is a device, but with no console, as under ctest, it does not open at all.)
  for (const std::string& path : {scratch.file(""), std::string("NUL")}) {
    // Neither a folder nor a device is a regular file: the open is refused with -1 and error 5.
    EXPECT_EQ(RealOsCalls().open_read(path.c_str()), -1) << path;
    EXPECT_EQ(LastOsError(), 5) << path;
    try {
      // InputFile turns the same refusal into a RunError with the table's text for 5.
      InputFile input(path);
      ADD_FAILURE() << path << " was opened";
    } catch (const RunError& error) {
      EXPECT_EQ(std::string(error.what()), "File access denied") << path;
    }
  }
}

TEST(WindowsFiles, TemporaryFilesAreCreatedNewAndNeverThroughALink) {
  const win32::CreateFileRequest temporary = win32::TemporaryFileRequest();
  // CREATE_NEW fails if the name already exists, and FILE_FLAG_OPEN_REPARSE_POINT opens a link
  // itself instead of following it.
  EXPECT_EQ(temporary.disposition, static_cast<unsigned long>(CREATE_NEW));
  EXPECT_NE(temporary.flags & FILE_FLAG_OPEN_REPARSE_POINT, 0u);
  EXPECT_EQ(win32::ReplaceFlags(), static_cast<unsigned long>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_NE(win32::ReplaceCheckRequest().access & DELETE, 0u) << "a rename needs delete access to the old file";
  const TempFolder scratch;
  const std::string taken = scratch.file("taken");
  WriteUtf8(taken, "x");
  // Creating over an existing file fails with kAlreadyExists and leaves its contents untouched.
  EXPECT_EQ(RealOsCalls().create_new(taken.c_str(), 0666), -1);
  EXPECT_EQ(LastOsError(), os_error::kAlreadyExists);
  EXPECT_EQ(ReadUtf8(taken), "x");
}

TEST(WindowsFiles, TheFolderLockKeepsASecondRunOutAndLeavesNothingBehind) {
  const TempFolder scratch;
  const std::string folder = scratch.file("");
  {
    // Scoped so the first lock is released before the folder is listed.
    const FolderLock first(folder);
    try {
      const FolderLock second(folder);
      ADD_FAILURE() << "locked twice";
    } catch (const RunError& error) {
      EXPECT_EQ(std::string(error.what()), kFolderBusyText);
    }
  }
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{}) << "the marker goes with its handle";
  // Once released, the folder can be locked again.
  const FolderLock again(folder);
}

TEST(WindowsErrors, WindowsNumbersMapOntoTheTable) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{2, "File not found"}, {3, "Invalid filename"}, {4, "Too many open files"}, {5, "File access denied"},
               {112, "Disk full"},     {39, "Disk full"},       {32, "I/O error 32"},        {123, "I/O error 123"}};
  // Both 112 and 39 read as a full disk; numbers without their own text, such as 32 and 123, fall
  // back to "I/O error N".
  for (const auto& row : cases) EXPECT_EQ(IoErrorTextFromPlatform(row.code), row.text) << row.code;
  // rfind at position 0 tests for a prefix: the diagnostic starts with the path and ": ".
  EXPECT_EQ(FileError(32, "C:\\x").diagnostic().rfind("C:\\x: ", 0), 0u);
}

// Windows' console events cannot be raised under Wine; the handler is called as Windows would.
TEST(WindowsConsole, CtrlCCtrlBreakAndClosingAskTheRunToStop) {
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    // Cleared before each event so the check sees the flag set by this event alone.
    cli::win32::StopFlag().store(false);
    if (event == CTRL_CLOSE_EVENT) cli::win32::RunFinished();  // else the handler waits for it
    // The handler returns true, meaning it handled the event.
    EXPECT_TRUE(cli::win32::OnConsoleControl(event)) << event;
    EXPECT_TRUE(cli::win32::StopFlag().load()) << event;
  }
  // Cleared so later tests do not start out stopped.
  cli::win32::StopFlag().store(false);
}

TEST(WindowsConsole, AStoppedRunEndsWith130AndKeepsTheOldFiles) {
  const TempFolder scratch;
  const std::string folder = scratch.file("");
  // 40000 records give the run real work; the flag is already set before it starts, and the
  // console is given the flag to watch.
  WriteUtf8(folder + "astorb.dat", NumberedRecords(40000));
  WriteUtf8(folder + "asteroid.cat", kOldCatalog);
  cli::win32::StopFlag().store(false);
  EXPECT_TRUE(cli::win32::OnConsoleControl(CTRL_C_EVENT));
  std::ostringstream out, err;
  cli::Console console{out, err, false, &cli::win32::StopFlag()};
  // 130 is the usual exit code of a program ended by Ctrl+C.
  EXPECT_EQ(cli::RunCommandLine({"--convert-only", "--all", "--folder", folder}, console, Downloader{}), 130);
  cli::win32::StopFlag().store(false);
  EXPECT_EQ(ReadUtf8(folder + "asteroid.cat"), kOldCatalog);
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

// Standard output sent to a file gets the UTF-8 bytes as they are.
TEST(WindowsConsole, OutputToAFileIsUtf8) {
  const TempFolder scratch;
  const std::string path = scratch.file("out.txt");
  // CREATE_NEW on a fresh name gives a plain file, which then stands in for standard output.
  HANDLE file = CreateFileW(win32::SeamPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  {
    // Bound to the redirected handle, the buffer sees a file, not a console.
    cli::win32::ConsoleBuffer buffer(STD_OUTPUT_HANDLE);
    EXPECT_FALSE(buffer.is_console());
    std::ostream out(&buffer);
    out << kUnicodeName << "\n" << std::flush;
  }
  SetStdHandle(STD_OUTPUT_HANDLE, previous);
  CloseHandle(file);
  EXPECT_EQ(ReadUtf8(path), kUnicodeName + "\n");
}

}  // namespace
}  // namespace orbcat
