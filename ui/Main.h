// The main window in Qt: it renders the shared form (the run's choices, the file status panel,
// the help text, the status log, the button that starts the run and the three ways to open a web
// page), wires its events, and shows what the shared run session reports.
#pragma once

#include <memory>
#include <string>

#include <QFont>
#include <QStringList>
#include <QWidget>

#include "main_form.h"
#include "range_edit.h"
#include "run.h"
#include "run_session.h"
#include "status_texts.h"
#include "widgets.h"
#include "window_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // `download` fetches an address into a file; the addresses and the environment come from the
  // settings of the program (or of a test).
  TMainForm(orbcat::ui::WindowAddresses addresses, orbcat::Downloader download,
            orbcat::ui::WindowEnvironment environment = {}, QWidget* parent = nullptr);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The window's design: the font it asks for and its size inside the frame at 96 DPI.
  static QFont DesignFont();
  static constexpr int kClientWidth = orbcat::form::kClientWidth;
  static constexpr int kClientHeight = orbcat::form::kClientHeight;
  static constexpr int kOuterWidth = orbcat::form::kOuterWidth;
  static constexpr int kOuterHeight = orbcat::form::kOuterHeight;

  // The components, in the order in which they are created.
  orbcat::ui::LinkLabel* Label1 = nullptr;
  orbcat::ui::LinkLabel* Label2 = nullptr;
  QLabel* cartella = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* LastSaved_Astorb = nullptr;
  QLabel* Astorb_dat_size = nullptr;
  QLabel* Asteroid_cat_size = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* LastSaved_Asteroid = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Asteroid = nullptr;
  QPlainTextEdit* STATUS = nullptr;
  QPushButton* Scarica = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QRadioButton* Tutti = nullptr;
  QRadioButton* diecimila = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QRadioButton* OnlyFirst = nullptr;
  orbcat::ui::RangeEdit* NumeroRigheDa = nullptr;
  QCheckBox* CreateOnly = nullptr;
  QCheckBox* DeleteAfterDownload = nullptr;
  orbcat::ui::RangeEdit* NumeroRigheA = nullptr;
  orbcat::ui::RadioGroup* FTP_Group = nullptr;
  QPushButton* BitBtn1 = nullptr;
  orbcat::ui::ManifestComponent XPManifest1;

  // The event handlers.
  void ScaricaClick();
  void Label1Click();
  void Label2Click();
  void FormShow();
  void NumeroRigheDaKeyPress(QObject* sender, QChar& key);
  void NumeroRigheDaEnter(QObject* sender);
  void BitBtn1Click();

  // The run options as the controls hold them now.
  [[nodiscard]] orbcat::RunOptions ReadRunOptions() const;
  [[nodiscard]] QStringList statusLog() const;
  [[nodiscard]] bool isRunning() const { return session_->running(); }
  [[nodiscard]] QProgressBar* runProgressBar() const { return progress_bar_; }
  // The two paths as the operating system names them (bytes on Linux).
  [[nodiscard]] const std::string& astorbDatPath() const { return Astorb_dat_path; }
  [[nodiscard]] const std::string& asteroidCatPath() const { return Asteroid_cat_path; }

 signals:
  // A run has ended and its end has been handled: message shown, window closed or closing.
  void runEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The form rendered (MainDesign.cpp).
  void CreateComponents();
  void RenderComponent(const orbcat::form::Component& component);
  void BindComponents();
  void WireEvents();
  void SetDesignTabOrder();
  void CreateProgressBar();
  template <typename Widget>
  Widget* Child(const char* name) const;

  // The run (MainRun.cpp).
  [[nodiscard]] std::unique_ptr<orbcat::form::RunSession> MakeRunSession();
  void OnRunEnded(const orbcat::form::RunEnd& end);
  void HandleRunEnd(const orbcat::form::RunEnd& end);
  void SetRunInputsEnabled(bool enabled);
  void ShowRunProgress(const orbcat::RunProgress& progress);
  void SetBusyCursorShown(bool busy);
  void AppendStatusLine(const QString& line);
  void OpenAddress(const std::string& address);
  void SetLabelCaption(QLabel* label, const QString& caption);
  [[nodiscard]] QLocale Locale() const;
  [[nodiscard]] orbcat::form::RegionalSettings Regional() const;
  [[nodiscard]] orbcat::Clock::time_point Now() const;

  // Kept as the operating system gives them: a folder name that is not valid text in the
  // locale's encoding would not survive a round trip through QString.
  std::string Astorb_dat_path;
  std::string Asteroid_cat_path;

  orbcat::ui::WindowAddresses addresses_;
  orbcat::Downloader download_;
  orbcat::ui::WindowEnvironment environment_;
  orbcat::form::MainForm form_;
  QProgressBar* progress_bar_ = nullptr;
  bool shown_ = false;
  bool busy_cursor_shown_ = false;
  std::unique_ptr<orbcat::form::RunSession> session_;
};
