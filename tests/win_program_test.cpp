// orbcat.exe as the user starts it, a process of its own under Wine: it shows its window in the
// folder it was started from (any Unicode name) and ends when the window is closed; beside a
// window of class TMainForm it shows the already-active box instead and ends, whichever button.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A folder of its own whose name needs more than one code page, removed at the end.
class UnicodeFolder {
 public:
  UnicodeFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / (L"orbcat Données ü Ж 星 " + std::to_wstring(random()));
    std::filesystem::create_directory(path_);
  }
  ~UnicodeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  UnicodeFolder(const UnicodeFolder&) = delete;
  UnicodeFolder& operator=(const UnicodeFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// orbcat.exe copied into a folder of its own and started there.
class Program {
 public:
  Program() {
    program_ = folder_.path() / L"orbcat.exe";
    std::filesystem::copy_file(std::filesystem::path(ORBCAT_GUI_PATH), program_);
    std::wstring command = L"\"" + program_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
      throw std::runtime_error("cannot start orbcat.exe: error " + std::to_string(GetLastError()));
    }
    CloseHandle(process_.hThread);
  }
  ~Program() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  [[nodiscard]] std::wstring folder() const { return folder_.path().wstring() + L"\\"; }

  // The program's top-level windows of that class.
  [[nodiscard]] std::vector<HWND> Windows(const wchar_t* class_name) const {
    struct Search {
      DWORD process;
      const wchar_t* class_name;
      std::vector<HWND> found;
    } search{process_.dwProcessId, class_name, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* search = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (owner == search->process && std::wstring(name) == search->class_name) search->found.push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Its exit code once it has ended within `limit`; -1 while it still runs.
  [[nodiscard]] long ExitCodeWithin(std::chrono::milliseconds limit) const {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  UnicodeFolder folder_;
  std::filesystem::path program_;
  PROCESS_INFORMATION process_{};
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(40)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The texts of a window's children, in order.
std::vector<std::wstring> ChildTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A top-level window of class TMainForm that belongs to no orbcat: the start-up check goes by
// the class alone, whatever the title.
class ForeignMainForm {
 public:
  ForeignMainForm() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"TMainForm";
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, L"TMainForm", L"some other program", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~ForeignMainForm() {
    DestroyWindow(window_);
    UnregisterClassW(L"TMainForm", GetModuleHandleW(nullptr));
  }
  ForeignMainForm(const ForeignMainForm&) = delete;
  ForeignMainForm& operator=(const ForeignMainForm&) = delete;
  [[nodiscard]] HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST(WinProgram, ShowsItsWindowInItsOwnFolderAndEndsWhenItCloses) {
  const Program program;
  std::vector<HWND> windows;
  ASSERT_TRUE(WaitUntil([&] { return !(windows = program.Windows(L"TMainForm")).empty(); }));
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(WindowText(windows[0]), L"Ver. 3.5  -  06/30/2022");
  std::vector<std::wstring> texts;
  EXPECT_TRUE(WaitUntil([&] { return Contains(texts = ChildTexts(windows[0]), L"Working folder: " + program.folder()); }))
      << "the working folder label should name " << std::filesystem::path(program.folder()).string();
  PostMessageW(windows[0], WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCodeWithin(std::chrono::seconds(40)), 0);
}

TEST(WinProgram, BesideAnyTMainFormShowsTheAlreadyActiveBoxAndEnds) {
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
    const ForeignMainForm other;
    ASSERT_NE(other.window(), nullptr);
    const Program program;
    // A dialog window exists a moment before its caption and text are set: wait for the box
    // as a whole, then for its text.
    HWND box = nullptr;
    const auto find_box = [&] {
      for (HWND dialog : program.Windows(L"#32770")) {
        if (WindowText(dialog) == L"Shuting down, program already active") box = dialog;
      }
      return box != nullptr;
    };
    ASSERT_TRUE(WaitUntil(find_box)) << "no box captioned \"Shuting down, program already active\"";
    EXPECT_TRUE(WaitUntil([&] { return Contains(ChildTexts(box), L"Application Already Active"); }));
    EXPECT_TRUE(program.Windows(L"TMainForm").empty());
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    EXPECT_EQ(program.ExitCodeWithin(std::chrono::seconds(40)), 0);
    EXPECT_TRUE(IsWindow(other.window()));  // the other program's window is left alone
  }
}

}  // namespace
