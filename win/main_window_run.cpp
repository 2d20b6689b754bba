// The run behind the button, as the shared run session drives it: the run works on its own
// thread and posts every report to the window's thread as a private message carrying the task,
// so the window never waits and keeps painting. The run's choices are disabled until it ends,
// and closing the window during a run stops it first; the window closes for real when the run
// has ended (it keeps the old files). This file renders the session's reports and its decision
// after the run.
#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "desktop.h"
#include "main_window.h"

namespace orbcat::win {

using orbcat::form::AfterRunAction;
using orbcat::form::RunSession;

namespace {

constexpr UINT_PTR kClosePauseTimer = 1;
constexpr UINT kMarqueeMilliseconds = 30;

std::string LocaleText(LCTYPE what, const std::string& fallback) {
  wchar_t text[16] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, static_cast<int>(std::size(text))) == 0) return fallback;
  return Utf8(text);
}

// The local date of `time` in the user's short date format.
std::string ShortDate(Clock::time_point time) {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;  // FILETIME's 100 ns
  constexpr long long kTicksFrom1601To1970 = 116'444'736'000'000'000LL;
  const long long ticks = std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count() + kTicksFrom1601To1970;
  FILETIME file_time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&file_time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
  wchar_t text[80] = {};
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, text, static_cast<int>(std::size(text)),
                      nullptr) == 0) {
    return {};
  }
  return Utf8(text);
}

}  // namespace

orbcat::form::RegionalSettings TMainForm::Regional() const {
  orbcat::form::RegionalSettings regional;
  regional.thousands_separator = LocaleText(LOCALE_STHOUSAND, ",");
  regional.decimal_separator = LocaleText(LOCALE_SDECIMAL, ".");
  regional.short_date = ShortDate;
  return regional;
}

Clock::time_point TMainForm::Now() const { return environment_.now ? environment_.now() : Clock::now(); }

std::unique_ptr<RunSession> TMainForm::MakeRunSession() {
  orbcat::form::PostToUi post = [this](std::function<void()> task) { PostTask(std::move(task)); };
  RunSession::Reports reports;
  reports.clear_status_log = [this] { SetWindowTextW(STATUS, L""); };
  reports.append_status_line = [this](const std::string& line) { AppendStatusLine(line); };
  reports.show_progress = [this](const orbcat::RunProgress& progress) { ShowRunProgress(progress); };
  reports.set_busy_cursor = [this](bool busy) { SetBusyCursorShown(busy); };
  reports.ended = [this](const orbcat::form::RunEnd& end) { OnRunEnded(end); };
  return std::make_unique<RunSession>(std::move(post), std::move(reports));
}

// Called on the run's thread. The window outlives every post: it stops and joins the run before
// it is destroyed, and drops what is still queued then.
void TMainForm::PostTask(std::function<void()> task) {
  // A posted message owns its task: the window's handler or DropPendingTasks deletes it. The
  // analyzer cannot follow a pointer through a message parameter.
  auto* queued = new std::function<void()>(std::move(task));
  if (!PostMessageW(window_, kTaskMessage, 0, reinterpret_cast<LPARAM>(queued))) delete queued;
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)

void TMainForm::DropPendingTasks() {
  MSG message;
  while (PeekMessageW(&message, window_, kTaskMessage, kTaskMessage, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
}

void TMainForm::ScaricaClick() {
  try {
    const RunSession::StartResult start =
        session_->Start({ReadRunOptions(), {Astorb_dat_path, Asteroid_cat_path}, settings_.Sources(), download_});
    if (start.error) ShowBox(window_, *start.error);
    if (start.started) SetRunInputsEnabled(false);
  } catch (const std::exception& error) {  // a fault of the program, such as no thread to be had
    ShowBox(window_, orbcat::form::GeneralErrorBox(error.what()));
  }
}

void TMainForm::OnRunEnded(const orbcat::form::RunEnd& end) {
  HideRunProgress();
  const orbcat::form::AfterRun after = orbcat::form::DecideAfterRun(end);
  switch (after.action) {
    case AfterRunAction::kCloseNow:
      DestroyWindow(window_);
      return;
    case AfterRunAction::kShowMessageThenClose:
      ShowBox(window_, after.box);
      DestroyWindow(window_);
      return;
    case AfterRunAction::kPauseThenClose:  // the busy cursor stays until the window closes
      SetTimer(window_, kClosePauseTimer, static_cast<UINT>(environment_.close_pause.count()), nullptr);
      return;
    case AfterRunAction::kStayOpenShowError:
      ShowBox(window_, after.box);
      SetRunInputsEnabled(true);
      return;
  }
}

void TMainForm::OnClose() {
  if (IsRunning()) {
    // Stop the run at its next check; it removes its own unfinished files, then its end closes
    // the window for real.
    session_->RequestStop();
    return;
  }
  DestroyWindow(window_);
}

void TMainForm::OnDestroy() {
  KillTimer(window_, kClosePauseTimer);
  session_.reset();  // a run still working (the window destroyed from outside) is stopped and joined
  DropPendingTasks();
  SetBusyCursorShown(false);
  PostQuitMessage(0);  // the main window's end is the program's end
}

void TMainForm::SetRunInputsEnabled(bool enabled) {
  for (HWND input : {Scarica, Tutti, diecimila, OnlyFirst, NumeroRigheDa, NumeroRigheA, CreateOnly,
                     DeleteAfterDownload, FtpItem(0), FtpItem(1)}) {
    EnableWindow(input, enabled ? TRUE : FALSE);
  }
  // A disabled control keeps no focus: the status log takes it, so the keyboard still works.
  if (const HWND focus = GetFocus(); !enabled && (focus == nullptr || !IsWindowEnabled(focus))) SetFocus(STATUS);
}

void TMainForm::AppendStatusLine(const std::string& line) {
  const bool empty = GetWindowTextLengthW(STATUS) == 0;
  const std::wstring text = (empty ? L"" : L"\r\n") + Wide(line);
  const int end = GetWindowTextLengthW(STATUS);
  SendMessageW(STATUS, EM_SETSEL, end, end);
  SendMessageW(STATUS, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TMainForm::ShowRunProgress(const orbcat::RunProgress& progress) {
  const std::wstring words = Wide(orbcat::form::ProgressText(progress, Regional()));
  if (!progress_shown_) {
    progress_shown_ = true;
    LayoutStatusBar();
  }
  SendMessageW(StatusBar1, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(words.c_str()));
  const LONG_PTR style = GetWindowLongPtrW(progress_bar_, GWL_STYLE);
  if (const std::optional<int> permille = orbcat::form::ProgressPermille(progress)) {
    SendMessageW(progress_bar_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(progress_bar_, GWL_STYLE, style & ~PBS_MARQUEE);
    SendMessageW(progress_bar_, PBM_SETPOS, static_cast<WPARAM>(*permille), 0);
  } else if ((style & PBS_MARQUEE) == 0) {  // the size is unknown: a busy bar
    SetWindowLongPtrW(progress_bar_, GWL_STYLE, style | PBS_MARQUEE);
    SendMessageW(progress_bar_, PBM_SETMARQUEE, TRUE, kMarqueeMilliseconds);
  }
  ShowWindow(progress_bar_, SW_SHOWNA);
}

void TMainForm::HideRunProgress() {
  ShowWindow(progress_bar_, SW_HIDE);
  SendMessageW(progress_bar_, PBM_SETMARQUEE, FALSE, 0);
  progress_shown_ = false;
  LayoutStatusBar();
}

// The busy cursor over the whole window while set; the change shows at once where the mouse is.
void TMainForm::SetBusyCursorShown(bool busy) {
  if (busy == busy_cursor_shown_) return;
  busy_cursor_shown_ = busy;
  POINT cursor{};
  if (window_ == nullptr || !GetCursorPos(&cursor)) return;
  const HWND under = WindowFromPoint(cursor);
  if (under == window_ || IsChild(window_, under)) {
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

}  // namespace orbcat::win
