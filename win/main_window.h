// The main window with Windows' own controls: it renders the shared form (the run's choices, the
// file status panel, the help text, the status log, the button that starts the run and the three
// ways to open a web page), wires its events to the design's handlers, and shows what the shared
// run session reports. It is owned by a hidden application window whose title, the application
// title, is what the task bar shows.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "main_form.h"
#include "run.h"
#include "run_session.h"
#include "settings.h"
#include "status_panel.h"
#include "status_texts.h"

namespace orbcat::win {

// What the window is given from outside besides the settings; tests change these.
struct WindowEnvironment {
  std::string working_folder;              // with its trailing separator; empty: the executable's folder
  std::function<Clock::time_point()> now;  // empty: the system clock
  std::chrono::milliseconds close_pause{orbcat::form::kClosePause};  // between "Finished" and closing
};

class TMainForm {
 public:
  TMainForm(Settings settings, Downloader download, WindowEnvironment environment = {});
  ~TMainForm();  // destroys what is left of the window; a run still working is stopped first
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Registers the window classes, creates the application window and this window with its
  // controls, and shows it (FormShow runs then). Throws std::runtime_error when Windows refuses.
  void Create(HINSTANCE instance, int show_command = SW_SHOWNORMAL);

  // Hands a key message to the dialog navigation (Tab, arrows in a radio group); true when used.
  bool TranslateDialogKey(MSG& message);

  // The components, in the order in which they are created. FTP_Group is the radio group's frame;
  // its items are FtpItem(0) and FtpItem(1).
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND cartella = nullptr;
  HWND Label3 = nullptr;
  HWND LastSaved_Astorb = nullptr;
  HWND Astorb_dat_size = nullptr;
  HWND Asteroid_cat_size = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND LastSaved_Asteroid = nullptr;
  HWND Label6 = nullptr;
  HWND Asteroid = nullptr;
  HWND STATUS = nullptr;
  HWND Scarica = nullptr;
  HWND Memo1 = nullptr;
  HWND Tutti = nullptr;
  HWND diecimila = nullptr;
  HWND StatusBar1 = nullptr;
  HWND OnlyFirst = nullptr;
  HWND NumeroRigheDa = nullptr;
  HWND CreateOnly = nullptr;
  HWND DeleteAfterDownload = nullptr;
  HWND NumeroRigheA = nullptr;
  HWND FTP_Group = nullptr;
  HWND BitBtn1 = nullptr;

  // The event handlers.
  void ScaricaClick();
  void Label1Click();
  void Label2Click();
  void FormShow();
  void NumeroRigheDaKeyPress(HWND sender, wchar_t& key);
  void NumeroRigheDaEnter(HWND sender);
  void BitBtn1Click();

  [[nodiscard]] HWND Handle() const { return window_; }
  [[nodiscard]] HWND ApplicationWindow() const { return application_window_; }
  [[nodiscard]] HWND FtpItem(int index) const;
  [[nodiscard]] HWND ProgressBar() const { return progress_bar_; }
  [[nodiscard]] HWND ToolTips() const { return tooltips_; }
  [[nodiscard]] HFONT Font() const { return font_; }
  [[nodiscard]] UINT Dpi() const { return dpi_; }
  [[nodiscard]] const orbcat::form::MainForm& Design() const { return form_; }
  // The control of a design name (an item-less name such as XPManifest1 gives nullptr).
  [[nodiscard]] HWND ComponentWindow(std::string_view name) const;
  [[nodiscard]] int FtpItemIndex() const;
  [[nodiscard]] orbcat::RunOptions ReadRunOptions() const;
  [[nodiscard]] std::vector<std::string> StatusLog() const;
  [[nodiscard]] bool IsRunning() const { return session_ != nullptr && session_->running(); }
  [[nodiscard]] bool BusyCursorShown() const { return busy_cursor_shown_; }
  [[nodiscard]] const std::string& AstorbDatPath() const { return Astorb_dat_path; }
  [[nodiscard]] const std::string& AsteroidCatPath() const { return Asteroid_cat_path; }

  // The private message that carries a task posted from the run's thread (a heap std::function).
  static constexpr UINT kTaskMessage = WM_APP + 1;

 private:
  struct Placed {
    HWND window;
    const orbcat::form::Component* component;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void RegisterClasses(HINSTANCE instance);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleFrameMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(HWND control, UINT notification);
  LRESULT OnColourStatic(HDC dc, HWND control);
  void OnShowWindow();
  void OnClose();
  void OnDestroy();
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void PlaceCentred();

  // The form rendered (main_window_design.cpp).
  void CreateComponents(HINSTANCE instance);
  HWND RenderComponent(const orbcat::form::Component& component, int id, HINSTANCE instance);
  void CreateRadioGroupItems(const orbcat::form::Component& group, HINSTANCE instance);
  void BindComponents();
  void SetDesignTabOrder();
  void SetDesignChecks();
  void UpdateRadioTabStops();
  void CreateToolTips(HINSTANCE instance);
  void CreateProgressBar(HINSTANCE instance);
  void ApplyDpi(UINT dpi);
  void PlaceComponent(const Placed& placed);
  void LayoutStatusBar();
  void SetLabelCaption(HWND label, const std::string& caption);

  // The run (main_window_run.cpp).
  std::unique_ptr<orbcat::form::RunSession> MakeRunSession();
  void PostTask(std::function<void()> task);
  void DropPendingTasks();
  void OnRunEnded(const orbcat::form::RunEnd& end);
  void SetRunInputsEnabled(bool enabled);
  void ShowRunProgress(const orbcat::RunProgress& progress);
  void HideRunProgress();
  void SetBusyCursorShown(bool busy);
  void AppendStatusLine(const std::string& line);
  [[nodiscard]] orbcat::form::RegionalSettings Regional() const;
  [[nodiscard]] Clock::time_point Now() const;

  std::string Astorb_dat_path;
  std::string Asteroid_cat_path;

  Settings settings_;
  Downloader download_;
  WindowEnvironment environment_;
  orbcat::form::MainForm form_;
  HWND application_window_ = nullptr;
  HWND window_ = nullptr;
  HWND tooltips_ = nullptr;
  HWND progress_bar_ = nullptr;
  HWND focused_ = nullptr;  // the control that had the focus when the window was deactivated
  std::vector<Placed> placed_;
  std::vector<HWND> ftp_items_;
  HFONT font_ = nullptr;
  HBRUSH status_brush_ = nullptr;
  UINT dpi_ = 96;
  bool shown_ = false;
  bool busy_cursor_shown_ = false;
  bool progress_shown_ = false;
  std::function<void(HWND, wchar_t&)> key_press_;
  std::unique_ptr<orbcat::form::RunSession> session_;
};

}  // namespace orbcat::win
