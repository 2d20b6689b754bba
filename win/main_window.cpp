/*
 * Creates and drives the main window. Create registers both classes, makes an unseen owner window
 * that gives the program its task bar button, then the main window, its controls, font, placement
 * and run session. Each window finds this object through the pointer stored in its user data at
 * WM_NCCREATE. HandleMessage deals with controls, tasks and closing, and hands the rest to
 * HandleFrameMessage. Tasks from the run's thread arrive as heap std::function objects with
 * kTaskMessage and are run and freed on the window's thread. The read-side helpers turn the
 * controls' state back into run options and status log lines.
 */
#include "main_window.h"

#include <commctrl.h>

#include <stdexcept>

#include "desktop.h"
#include "dpi.h"
#include "os_calls.h"
#include "red_button.h"
#include "resource_ids.h"

namespace orbcat::win {
namespace {

constexpr wchar_t kApplicationClassName[] = L"OrbcatApplicationWindow";
// Used both to create the window and in PlaceCentred to size its frame, so the two must stay the
// same.
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

std::wstring MainClassName() { return Wide(std::string(orbcat::form::kWindowClassName)); }

// The application icon, or Windows' own where the executable carries none (test programs).
HICON ApplicationIcon(HINSTANCE instance, int size) {
  // Each icon is loaded at the system metric size asked for, so the large and small icons are
  // separate loads; a null result falls back to the stock icon.
  auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_ORBCAT), IMAGE_ICON, size, size, 0));
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered in this process is kept as it is, since registering it again would
  // fail.
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = ApplicationIcon(instance, GetSystemMetrics(SM_CXICON));
  window_class.hIconSm = ApplicationIcon(instance, GetSystemMetrics(SM_CXSMICON));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // the button-face colour
  window_class.lpszClassName = name;
  // The failure reaches Create's caller before any window exists.
  if (RegisterClassExW(&window_class) == 0) throw std::runtime_error("cannot register the window class");
}

}  // namespace

// form_ reads its addresses from settings_ after the move, which holds because settings_ is
// declared before form_ in the class.
TMainForm::TMainForm(Settings settings, Downloader download, WindowEnvironment environment)
    : settings_(std::move(settings)),
      download_(std::move(download)),
      environment_(std::move(environment)),
      form_(orbcat::form::DesignForm(orbcat::form::FormAddressesFrom(settings_))) {
  // The range edits get the address of key_press_ in RenderComponent and call it with each typed
  // character; the handler may replace the character through the reference.
  key_press_ = [this](HWND sender, wchar_t& key) { NumeroRigheDaKeyPress(sender, key); };
}

// The main window goes first so its WM_NCDESTROY clears window_; the brush and font are freed only
// after the windows that use them are gone.
TMainForm::~TMainForm() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (application_window_ != nullptr) DestroyWindow(application_window_);
  if (font_ != nullptr) DeleteObject(font_);
  if (status_brush_ != nullptr) DeleteObject(status_brush_);
}

void TMainForm::RegisterClasses(HINSTANCE instance) {
  RegisterClassOnce(instance, kApplicationClassName, ApplicationWindowProc);
  RegisterClassOnce(instance, MainClassName().c_str(), WindowProc);
}

void TMainForm::Create(HINSTANCE instance, int show_command) {
  RegisterClasses(instance);
  // The application window: never drawn (no size), but shown, so that the task bar has a button
  // with the application title for the program; the main window it owns has none of its own.
  application_window_ = CreateWindowExW(0, kApplicationClassName, Wide(std::string(orbcat::form::kApplicationTitle)).c_str(),
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                                        nullptr, instance, this);
  if (application_window_ == nullptr) throw std::runtime_error("cannot create the application window");
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, MainClassName().c_str(),
                            Wide(std::string(orbcat::form::kWindowCaption)).c_str(), kMainStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, application_window_, nullptr, instance, this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the main window");
  // Read from the created window, so the status bar layout in CreateComponents and ApplyDpi both
  // work at the DPI of the monitor the window opened on.
  dpi_ = DpiOf(window_);
  // The same colour OnColourStatic gives the status log's text background; the brush lives until
  // the destructor.
  status_brush_ = CreateSolidBrush(RGB(221, 238, 238));
  CreateComponents(instance);
  ApplyDpi(dpi_);
  // Needs dpi_ and the created window, so it comes after ApplyDpi.
  PlaceCentred();
  session_ = MakeRunSession();
  ShowWindow(application_window_, SW_SHOWNOACTIVATE);
  // The first show sends WM_SHOWWINDOW, which runs FormShow once through OnShowWindow.
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
}

// The client area at the design's size for this DPI, the frame around it, centred on the work
// area of the monitor the window is on.
void TMainForm::PlaceCentred() {
  // Scaled from 96 DPI, so at 144 DPI a design length of 400 becomes 600.
  const int width = Scale(orbcat::form::kClientWidth, dpi_);
  const int height = Scale(orbcat::form::kClientHeight, dpi_);
  const SIZE outer = OuterSizeFor(width, height, kMainStyle, WS_EX_CONTROLPARENT, dpi_);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // A window on no monitor is centred on the primary one.
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // With a work area from 0 to 1920 and an outer width of 620, the left edge is (1920 - 620) / 2 =
  // 650; a frame wider than the work area hangs over both sides equally.
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
               work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TMainForm::TranslateDialogKey(MSG& message) {
  // While the window is disabled, key messages go through the normal translate and dispatch; true
  // tells the message loop the message was already handled.
  return window_ != nullptr && IsWindowEnabled(window_) && IsDialogMessageW(window_, &message);
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // WM_NCCREATE is the first message that carries the this passed to CreateWindowExW; window_ is
    // set here so messages sent before CreateWindowExW returns reach a usable object.
    auto* self = static_cast<TMainForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no pointer and get the
  // default handling.
  auto* self = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

// The application window stands for the program: closing it from the task bar closes the main
// window, and activating it activates the main window.
LRESULT CALLBACK TMainForm::ApplicationWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // application_window_ is not set here; Create sets it once CreateWindowExW returns.
    auto* self = static_cast<TMainForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Before the main window exists or after it is gone, every message gets the default handling.
  if (self != nullptr && self->window_ != nullptr) {
    if (message == WM_CLOSE) {
      // Posted, so the main window closes through its own OnClose on a later turn of the loop.
      PostMessageW(self->window_, WM_CLOSE, 0, 0);
      return 0;
    }
    // Skipped while this window is minimised, so restoring from the task bar keeps the default
    // handling, and while the main window is disabled.
    if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE && !IsIconic(window) &&
        IsWindowEnabled(self->window_)) {
      SetActiveWindow(self->window_);
      return 0;
    }
  }
  // Cleared so the destructor does not destroy this window a second time.
  if (message == WM_NCDESTROY && self != nullptr) self->application_window_ = nullptr;
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnColourStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      // Only Scarica is drawn here; any other owner-drawn item breaks out to the default handling.
      if (item.hwndItem != Scarica) break;
      DrawRedTextButton(item);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // wParam is FALSE when the window is being hidden; the break still lets the default handling
      // run.
      if (wparam != FALSE) OnShowWindow();
      break;
    case WM_TIMER:
      // Every timer of this window is taken as the end of the close pause; it is killed first so
      // it cannot fire again.
      KillTimer(window_, wparam);
      DestroyWindow(window_);  // the pause after a finished run is over
      return 0;
    case kTaskMessage: {
      // The unique_ptr takes ownership of the std::function allocated on the run's side, so it is
      // freed after the task runs, also if the task throws.
      const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
      (*task)();
      return 0;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_NCDESTROY: {
      // The handle is saved because window_ is nulled next, so the destructor does not destroy the
      // window again; the cleared user data leaves any later message to the default handling.
      const HWND closing = window_;
      SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(closing, message, wparam, lparam);
    }
    default:
      return HandleFrameMessage(message, wparam, lparam);
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// Size, DPI, cursor, activation and minimising: the window as a whole.
LRESULT TMainForm::HandleFrameMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Only the status bar follows the size; the other controls keep their design places.
      LayoutStatusBar();
      return 0;
    case WM_DPICHANGED:
      // HIWORD of wParam is the new DPI and lParam the rectangle Windows suggests for it.
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SETCURSOR:
      // Outside a run the default handling sets the class cursor, the arrow.
      if (!busy_cursor_shown_) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_ACTIVATE:  // the focus comes back to the control that had it
      if (LOWORD(wparam) == WA_INACTIVE) {
        focused_ = GetFocus();
      } else if (focused_ != nullptr && IsChild(window_, focused_)) {
        SetFocus(focused_);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system, so they are masked off before
      // comparing.
      if ((wparam & 0xFFF0) != SC_MINIMIZE || application_window_ == nullptr) break;
      // Minimising the owner hides the owned main window with it, and the task bar button shows
      // the program minimised.
      ShowWindow(application_window_, SW_MINIMIZE);  // the program minimises as a whole
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void TMainForm::OnCommand(HWND control, UINT notification) {
  if (control == nullptr) return;  // a menu or accelerator: the window has none
  if (notification == BN_CLICKED && control == Scarica) ScaricaClick();
  if (notification == BN_CLICKED && control == BitBtn1) BitBtn1Click();
  if (notification == STN_CLICKED && control == Label1) Label1Click();
  if (notification == STN_CLICKED && control == Label2) Label2Click();
  // Focus on either range edit checks OnlyFirst through NumeroRigheDaEnter.
  if (notification == EN_SETFOCUS && (control == NumeroRigheDa || control == NumeroRigheA)) {
    NumeroRigheDaEnter(control);
  }
  if (notification == BN_CLICKED) UpdateRadioTabStops();  // the checked radio button is its set's tab stop
}

// The status log's own background; the help text on the window colour (a read-only edit would
// otherwise take the button face); everything else as Windows draws it.
LRESULT TMainForm::OnColourStatic(HDC dc, HWND control) {
  if (control == STATUS) {
    SetBkColor(dc, RGB(221, 238, 238));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The brush must outlive the message, so the long-lived status_brush_ is returned rather than
    // a new one.
    return reinterpret_cast<LRESULT>(status_brush_);
  }
  if (control == Memo1) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  // Passed back as the original message so the default colours apply.
  return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

// The show event, once: the status panel is filled, and the first control in tab order takes
// the focus.
void TMainForm::OnShowWindow() {
  // WM_SHOWWINDOW comes again after each hide and show; shown_ keeps FormShow to the first.
  if (shown_) return;
  shown_ = true;
  FormShow();
  SetFocus(Scarica);
}

void TMainForm::OnDpiChanged(UINT dpi, const RECT& suggested) {
  // ApplyDpi first sets the font and the control places for the new DPI; the suggested rectangle
  // then gives the frame its new size.
  ApplyDpi(dpi);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::Label1Click() { OpenAddress(window_, settings_.link1); }

void TMainForm::Label2Click() { OpenAddress(window_, settings_.link2); }

void TMainForm::BitBtn1Click() { OpenAddress(window_, settings_.MirrorStatusUrl()); }

void TMainForm::NumeroRigheDaKeyPress(HWND /*sender*/, wchar_t& key) {
  key = static_cast<wchar_t>(orbcat::form::FilterRangeKey(key));
}

void TMainForm::NumeroRigheDaEnter(HWND /*sender*/) {
  // BM_SETCHECK does not uncheck the other buttons of a set, so the other two are unchecked by
  // hand.
  SendMessageW(OnlyFirst, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Tutti, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(diecimila, BM_SETCHECK, BST_UNCHECKED, 0);
  UpdateRadioTabStops();
}

// Shows what is in the working folder. It only looks at the two files, it never opens them.
void TMainForm::FormShow() {
  // The working folder is expected with its trailing separator, since the prefix and panel paths
  // use it as given.
  const std::string folder =
      environment_.working_folder.empty() ? orbcat::ExecutableFolder() : environment_.working_folder;
  SetLabelCaption(cartella, std::string(orbcat::form::kWorkingFolderPrefix) + folder);
  const orbcat::StatusPanel panel = orbcat::ReadStatusPanel(folder, Now());
  // Kept for the run and for AstorbDatPath and AsteroidCatPath.
  Astorb_dat_path = panel.astorb_dat_path;
  Asteroid_cat_path = panel.asteroid_cat_path;
  const orbcat::form::StatusPanelTexts texts = orbcat::form::PanelTexts(form_, panel, Regional());
  const auto set_if_given = [this](HWND label, const std::optional<std::string>& caption) {
    // A caption the panel does not give leaves the label's design text in place.
    if (caption) SetLabelCaption(label, *caption);
  };
  set_if_given(LastSaved_Astorb, texts.astorb_last_saved);
  set_if_given(Astorb_dat_size, texts.astorb_size);
  set_if_given(LastSaved_Asteroid, texts.catalog_last_saved);
  set_if_given(Asteroid_cat_size, texts.catalog_size);
  SetLabelCaption(Asteroid, texts.asteroid_count);
}

HWND TMainForm::ComponentWindow(std::string_view name) const {
  for (const Placed& placed : placed_) {
    // A linear search; a component without a control, such as the manifest, is never in placed_,
    // so its name gives nullptr.
    if (placed.component->name == name) return placed.window;
  }
  return nullptr;
}

HWND TMainForm::FtpItem(int index) const {
  // An index outside the items, negative included, gives nullptr.
  return index >= 0 && static_cast<std::size_t>(index) < ftp_items_.size() ? ftp_items_[index] : nullptr;
}

int TMainForm::FtpItemIndex() const {
  for (std::size_t index = 0; index < ftp_items_.size(); ++index) {
    // The first checked item wins; -1 when none is checked.
    if (SendMessageW(ftp_items_[index], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(index);
  }
  return -1;
}

namespace {

bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::wstring WindowText(HWND window) {
  // One more than the length for the terminating null GetWindowTextW writes; the string is then
  // cut to the count it returns.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

orbcat::RunOptions TMainForm::ReadRunOptions() const {
  // The range edits are passed as their raw text; RunOptionsFrom interprets them together with the
  // checks and the FTP item.
  return orbcat::form::RunOptionsFrom({Checked(Tutti), Checked(OnlyFirst), Utf8(WindowText(NumeroRigheDa)),
                                       Utf8(WindowText(NumeroRigheA)), FtpItemIndex(), Checked(CreateOnly),
                                       Checked(DeleteAfterDownload)});
}

std::vector<std::string> TMainForm::StatusLog() const {
  const std::string text = Utf8(WindowText(STATUS));
  std::vector<std::string> lines;
  // An empty log gives no lines rather than one empty line.
  if (text.empty()) return lines;
  std::size_t start = 0;
  // Split at CRLF, the break an edit control stores: "a\r\nb" gives "a" and "b", and "a\r\n" gives
  // "a" and a last empty line.
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace orbcat::win
