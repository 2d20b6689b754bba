// The Win32 window driving a run: the button starts the session, the inputs are locked and the
// busy cursor shown while it works, the status log fills as it goes, and its end is handled as
// the design asks: a finished run closes the window after its pause, a failed download shows its
// box and closes, a file error shows the general error box and leaves the window open, closing
// the window during a run stops it and keeps the old files. Downloads come from the loopback test
// server through the real WinHTTP downloader.
#include <gtest/gtest.h>

#include "download.h"
#include "download_test_support.h"
#include "win_window_test_support.h"

namespace orbcat {
namespace {

using download_testing::HttpTestServer;
using win_testing::PumpUntil;
using win_testing::RecordingDesktop;
using win_testing::ShownForm;

const std::vector<std::string> kFullLog = {"Connecting FTP site", "Downloading astorb.dat", "Downloading completed",
                                           "Converting astorb.dat", "astorb.dat converted", "Finished"};
const std::string kOldOrbitFile = "the old astorb.dat\n";
const std::string kOldCatalogue = "the old asteroid.cat\r\n";

Settings ServerSettings() {
  Settings settings;
  settings.mirror_host = HttpTestServer::Get().HostAndPort();
  settings.publisher_url = HttpTestServer::Get().Url("/public/astorb.txt");
  settings.stall_timeout_seconds = 30;
  return settings;
}

// Presses the button and pumps until the window has closed, noting the status log on the way.
std::vector<std::string> RunUntilClosed(ShownForm& shown) {
  std::vector<std::string> log;
  SendMessageW(shown.form->Scarica, BM_CLICK, 0, 0);
  EXPECT_TRUE(PumpUntil([&] {
    if (!shown.Open()) return true;
    log = shown.form->StatusLog();
    return false;
  }));
  return log;
}

struct RunCase {
  const char* name;
  std::function<void(win::TMainForm&)> choose;
  std::size_t records;
};
void PrintTo(const RunCase& param, std::ostream* out) { *out << param.name; }

class WinWindowRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(WinWindowRunTest, DownloadsConvertsLogsAndCloses) {
  RecordingDesktop desktop;
  ShownForm shown(ServerSettings(), MakeDownloader(ServerSettings().Download()));
  GetParam().choose(*shown.form);
  const std::vector<std::string> log = RunUntilClosed(shown);
  EXPECT_EQ(log, kFullLog);
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(std::filesystem::file_size(shown.work.file("asteroid.cat")), GetParam().records * 138);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, WinWindowRunTest,
    ::testing::Values(RunCase{"DefaultsMirrorFirst9999", [](win::TMainForm&) {}, 9999},
                      RunCase{"RangeOneTo500",
                              [](win::TMainForm& form) { SendMessageW(form.OnlyFirst, BM_CLICK, 0, 0); }, 500},
                      RunCase{"AllFromThePublisher",
                              [](win::TMainForm& form) {
                                SendMessageW(form.Tutti, BM_CLICK, 0, 0);
                                SendMessageW(form.FtpItem(0), BM_CLICK, 0, 0);
                              },
                              download_testing::kFullFileLines}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinWindowRun, InputsLockedAndCursorBusyWhileRunning) {
  RecordingDesktop desktop;
  Settings settings = ServerSettings();
  settings.publisher_url = HttpTestServer::Get().Url("/stall");  // sends a part, then waits
  ShownForm shown(settings, MakeDownloader(settings.Download()));
  SendMessageW(shown.form->FtpItem(0), BM_CLICK, 0, 0);
  SendMessageW(shown.form->Scarica, BM_CLICK, 0, 0);
  ASSERT_TRUE(shown.form->IsRunning());
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(shown.form->ProgressBar()) != FALSE; }));
  const win::TMainForm& form = *shown.form;
  for (HWND input : {form.Scarica, form.Tutti, form.diecimila, form.OnlyFirst, form.NumeroRigheDa, form.NumeroRigheA,
                     form.CreateOnly, form.DeleteAfterDownload, form.FtpItem(0), form.FtpItem(1)}) {
    EXPECT_FALSE(IsWindowEnabled(input));
  }
  EXPECT_TRUE(form.BusyCursorShown());
  wchar_t words[128] = {};
  SendMessageW(form.StatusBar1, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(words));
  EXPECT_EQ(std::wstring(words).rfind(L"Downloading", 0), 0U) << win::Utf8(words);
  EXPECT_EQ(form.StatusLog(), (std::vector<std::string>{"Connecting FTP site", "Downloading astorb.dat"}));
  // Closing during the run: the run stops, the window closes when it has ended, old files kept.
}

TEST(WinWindowRun, ClosingDuringARunStopsItKeepsTheOldFilesAndCloses) {
  RecordingDesktop desktop;
  Settings settings = ServerSettings();
  settings.publisher_url = HttpTestServer::Get().Url("/stall");
  ShownForm shown(settings, MakeDownloader(settings.Download()));
  testing::WriteFile(shown.work.file("astorb.dat"), kOldOrbitFile);
  testing::WriteFile(shown.work.file("asteroid.cat"), kOldCatalogue);
  SendMessageW(shown.form->FtpItem(0), BM_CLICK, 0, 0);
  SendMessageW(shown.form->Scarica, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(shown.form->ProgressBar()) != FALSE; }));
  SendMessageW(shown.form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(shown.Open());  // not before the run has ended
  ASSERT_TRUE(PumpUntil([&] { return !shown.Open(); }));
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_EQ(testing::ReadFile(shown.work.file("astorb.dat")), kOldOrbitFile);
  EXPECT_EQ(testing::ReadFile(shown.work.file("asteroid.cat")), kOldCatalogue);
  EXPECT_EQ(shown.work.Names(), (std::vector<std::string>{"asteroid.cat", "astorb.dat"}));
}

TEST(WinWindowRun, FailedDownloadShowsItsBoxThenCloses) {
  RecordingDesktop desktop;
  Settings settings = ServerSettings();
  settings.mirror_host = "127.0.0.1:" + std::to_string(download_testing::RefusedPort());
  ShownForm shown(settings, MakeDownloader(settings.Download()));
  testing::WriteFile(shown.work.file("asteroid.cat"), kOldCatalogue);
  const HWND window = shown.form->Handle();
  // The refused connection fails at once, and the window closes right after its box: the log
  // is read as the box is shown.
  std::vector<std::string> log_with_box;
  desktop.on_box = [&] { log_with_box = shown.form->StatusLog(); };
  RunUntilClosed(shown);
  EXPECT_EQ(log_with_box, (std::vector<std::string>{"Connecting FTP site", "Downloading astorb.dat"}));
  ASSERT_EQ(desktop.boxes.size(), 1U);
  const form::BoxMessage& box = desktop.boxes[0].box;
  EXPECT_EQ(desktop.boxes[0].owner, window);
  EXPECT_EQ(box.caption, "ASTEROID.CAT ");
  const std::string first_line = "Error downloading file ASTORB.DAT http://" + settings.mirror_host + "/public/astorb_9999.txt";
  EXPECT_EQ(box.text.substr(0, first_line.size()), first_line);
  EXPECT_GT(box.text.size(), first_line.size() + 1);  // the reason follows on its own line
  EXPECT_EQ(win::BoxFlags(box), static_cast<UINT>(MB_OK));
  EXPECT_EQ(testing::ReadFile(shown.work.file("asteroid.cat")), kOldCatalogue);
}

TEST(WinWindowRun, FileErrorShowsTheGeneralErrorBoxAndTheWindowStaysOpen) {
  RecordingDesktop desktop;
  ShownForm shown;  // no astorb.dat in the folder
  SendMessageW(shown.form->CreateOnly, BM_CLICK, 0, 0);
  SendMessageW(shown.form->Scarica, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !desktop.boxes.empty(); }));
  win_testing::PumpPending();
  EXPECT_TRUE(shown.Open());
  const form::BoxMessage& box = desktop.boxes[0].box;
  EXPECT_EQ(box.caption, "ASTEROID.CAT ");
  EXPECT_EQ(box.icon, form::BoxIcon::kError);
  EXPECT_EQ(win::BoxFlags(box), static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_NE(box.text.find("File not found"), std::string::npos) << box.text;
  EXPECT_EQ(shown.form->StatusLog(), std::vector<std::string>{"Converting astorb.dat"});
  EXPECT_TRUE(IsWindowEnabled(shown.form->Scarica));
  EXPECT_FALSE(shown.form->IsRunning());
  EXPECT_FALSE(shown.form->BusyCursorShown());
}

struct RangeCase {
  const char* from;
  const char* to;
  std::string box_text;  // empty: the click does nothing at all
};

TEST(WinWindowRun, RefusedOrInvalidRangeChangesNothing) {
  const RangeCase cases[] = {{"5", "1", ""}, {"0", "10", ""}, {"1", ".", "'.' is not a valid integer value."},
                             {"", "7", "'' is not a valid integer value."}};
  for (const RangeCase& range : cases) {
    RecordingDesktop desktop;
    ShownForm shown;
    SetWindowTextW(shown.form->NumeroRigheDa, win::Wide(range.from).c_str());
    SetWindowTextW(shown.form->NumeroRigheA, win::Wide(range.to).c_str());
    SendMessageW(shown.form->OnlyFirst, BM_CLICK, 0, 0);
    SendMessageW(shown.form->Scarica, BM_CLICK, 0, 0);
    win_testing::PumpPending();
    EXPECT_FALSE(shown.form->IsRunning());
    EXPECT_EQ(shown.form->StatusLog(), std::vector<std::string>{"Ready"});
    EXPECT_TRUE(IsWindowEnabled(shown.form->Scarica));
    if (range.box_text.empty()) {
      EXPECT_TRUE(desktop.boxes.empty()) << range.from << " " << range.to;
    } else {
      ASSERT_EQ(desktop.boxes.size(), 1U);
      EXPECT_EQ(desktop.boxes[0].box, form::GeneralErrorBox(range.box_text.substr(0, range.box_text.size() - 1)));
    }
  }
}

}  // namespace
}  // namespace orbcat
