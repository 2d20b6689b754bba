// The main window: the run's choices, the file status panel, the help text, the status log,
// the button that starts the run and the three ways to open a web page.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include <QFont>
#include <QStringList>
#include <QWidget>

#include "range_edit.h"
#include "run.h"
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
class QThread;

namespace orbcat::ui {
class WindowFrontEnd;
}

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
  static constexpr int kClientWidth = 604;
  static constexpr int kClientHeight = 448;
  static constexpr int kOuterWidth = 620;
  static constexpr int kOuterHeight = 487;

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
  [[nodiscard]] bool isRunning() const { return running_; }
  [[nodiscard]] QProgressBar* runProgressBar() const { return progress_bar_; }
  // The two paths as the operating system names them (bytes on Linux).
  [[nodiscard]] const std::string& astorbDatPath() const { return Astorb_dat_path; }
  [[nodiscard]] const std::string& asteroidCatPath() const { return Asteroid_cat_path; }

  static const QString kStatusBarText;

 signals:
  // A run has ended and its end has been handled: message shown, window closed or closing.
  void runEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The design (MainDesign.cpp).
  void CreateComponents();
  void CreateLabels();
  void CreateMemos();
  void CreateButtons();
  void CreateRunChoices();
  void CreateStatusBar();
  void SetDesignTabOrder();
  [[nodiscard]] QStringList HelpText() const;

  // The run (Main.cpp).
  void StartRun(const orbcat::RunOptions& options, const orbcat::LineRange& range);
  void OnRunEnded();
  void HandleRunResult(const orbcat::RunResult& result);
  void HandleRunFault(std::exception_ptr error);
  void SetRunInputsEnabled(bool enabled);
  void ShowRunProgress(const orbcat::RunProgress& progress);
  void SetBusyCursorShown(bool busy);
  void AppendStatusLine(const QString& line);
  void OpenAddress(const std::string& address);
  void SetLabelCaption(QLabel* label, const QString& caption);
  [[nodiscard]] QLocale Locale() const;
  [[nodiscard]] orbcat::Clock::time_point Now() const;

  // Kept as the operating system gives them: a folder name that is not valid text in the
  // locale's encoding would not survive a round trip through QString.
  std::string Astorb_dat_path;
  std::string Asteroid_cat_path;

  orbcat::ui::WindowAddresses addresses_;
  orbcat::Downloader download_;
  orbcat::ui::WindowEnvironment environment_;
  QProgressBar* progress_bar_ = nullptr;
  bool shown_ = false;
  bool running_ = false;
  bool close_after_run_ = false;  // the user closed the window during the run
  bool busy_cursor_shown_ = false;
  QThread* run_thread_ = nullptr;
  std::unique_ptr<orbcat::ui::WindowFrontEnd> front_end_;
  orbcat::RunResult run_result_;                                         // written by the run's thread
  std::exception_ptr run_error_;                                         // written by the run's thread
};
