// In-process tests of the Win32 window: a form created in the test's own process and driven with
// messages. Message boxes and opened addresses go through the desktop seam into a record, and
// every wait pumps the thread's messages until a condition holds or a deadline passes.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "main_window.h"
#include "test_support.h"

namespace orbcat::win_testing {

// Records every box and address instead of showing or opening it; each box answers IDOK.
class RecordingDesktop {
 public:
  RecordingDesktop() {
    win::DesktopSeam seam;
    seam.open_address = [this](HWND owner, const std::string& address) { opened.push_back({owner, address}); };
    seam.show_box = [this](HWND owner, const form::BoxMessage& box) {
      boxes.push_back({owner, box});
      if (on_box) on_box();
      return IDOK;
    };
    previous_ = win::SetDesktopSeam(std::move(seam));
  }
  ~RecordingDesktop() { win::SetDesktopSeam(std::move(previous_)); }
  RecordingDesktop(const RecordingDesktop&) = delete;
  RecordingDesktop& operator=(const RecordingDesktop&) = delete;

  struct Opened {
    HWND owner;
    std::string address;
  };
  struct Shown {
    HWND owner;
    form::BoxMessage box;
  };
  std::vector<Opened> opened;
  std::vector<Shown> boxes;
  // Called as each box is shown, while the window still shows what it showed with it.
  std::function<void()> on_box;

 private:
  win::DesktopSeam previous_;
};

// Dispatches this thread's messages until `done` holds; false when `limit` passed first.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(40)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;  // a closed window's end of the program
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

inline void PumpPending() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(0));
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

inline std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return win::Utf8(text);
}

inline std::string ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return win::Utf8(name);
}

inline bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A child's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline void InitialiseControls() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_TAB_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

// A shown form working in a scratch folder, with the given settings; destroyed with the fixture.
struct ShownForm {
  explicit ShownForm(Settings settings = {}, Downloader download = {},
                     std::chrono::milliseconds close_pause = std::chrono::milliseconds(100)) {
    InitialiseControls();
    win::WindowEnvironment environment;
    environment.working_folder = work.folder();
    environment.close_pause = close_pause;
    Create(std::move(settings), std::move(download), std::move(environment));
  }
  ShownForm(Settings settings, win::WindowEnvironment environment) {
    InitialiseControls();
    Create(std::move(settings), {}, std::move(environment));
  }
  void Create(Settings settings, Downloader download, win::WindowEnvironment environment) {
    form = std::make_unique<win::TMainForm>(std::move(settings), std::move(download), std::move(environment));
    form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
    PumpPending();
  }
  // Whether the window still exists (a finished run closes it).
  [[nodiscard]] bool Open() const { return form->Handle() != nullptr && IsWindow(form->Handle()); }

  testing::TempFolder work;
  std::unique_ptr<win::TMainForm> form;
};

}  // namespace orbcat::win_testing
