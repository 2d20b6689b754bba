// The run behind the button: it works on its own thread so that the window keeps painting and
// shows its progress; the run's choices are disabled until it ends, and closing the window
// stops it cleanly before the program ends.
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include "Main.h"
#include "messages.h"
#include "run_bridge.h"
#include "run_error.h"
#include "status_panel_text.h"

using orbcat::RunOutcome;
using orbcat::ui::WindowFrontEnd;

namespace {

// Without a downloader (a build that cannot download) every download fails the usual way.
orbcat::Downloader UsableDownloader(const orbcat::Downloader& download) {
  if (download) return download;
  return [](const std::string&, const std::string&, orbcat::RunFrontEnd&) {
    return orbcat::DownloadResult::Failed(orbcat::DownloadCause::kOther, "this build cannot download");
  };
}

}  // namespace

void TMainForm::ScaricaClick() {
  if (running_) return;
  const orbcat::RunOptions options = ReadRunOptions();
  try {
    // The range is checked here first so that a refused range changes nothing at all, and an
    // invalid one is reported before anything is disabled.
    const orbcat::RangeCheck range = orbcat::CheckRange(options);
    if (!range) return;
    StartRun(options, *range);
  } catch (const std::exception& error) {
    orbcat::ui::ShowGeneralError(this, error);
  }
}

void TMainForm::StartRun(const orbcat::RunOptions& options, const orbcat::LineRange& range) {
  WindowFrontEnd::Hooks hooks;
  hooks.clear_status_log = [this] { STATUS->clear(); };
  hooks.append_status_line = [this](const QString& line) { AppendStatusLine(line); };
  hooks.show_progress = [this](const orbcat::RunProgress& progress) { ShowRunProgress(progress); };
  hooks.set_busy_cursor = [this](bool busy) { SetBusyCursorShown(busy); };
  front_end_ = std::make_unique<WindowFrontEnd>(this, std::move(hooks));
  const orbcat::RunPaths paths{Astorb_dat_path, Asteroid_cat_path};
  run_error_ = nullptr;
  run_thread_ = QThread::create([this, options, range, paths, sources = addresses_.Sources(),
                                 download = UsableDownloader(download_), front_end = front_end_.get()] {
    try {
      run_result_ = orbcat::ExecuteRun(options, range, paths, sources, download, *front_end);
    } catch (...) {  // a fault of the program, not an expected failure
      run_error_ = std::current_exception();
    }
  });
  connect(run_thread_, &QThread::finished, this, &TMainForm::OnRunEnded);
  running_ = true;
  close_after_run_ = false;
  SetRunInputsEnabled(false);
  run_thread_->start();
}

void TMainForm::OnRunEnded() {
  run_thread_->wait();
  delete run_thread_;
  run_thread_ = nullptr;
  running_ = false;
  progress_bar_->hide();
  if (run_error_) {
    HandleRunFault(std::exchange(run_error_, nullptr));
  } else {
    HandleRunResult(run_result_);
  }
  emit runEnded();
}

// What the window does once a run has ended: a stop the user asked for by closing the window
// ends the program quietly; a failed download is shown and the program ends; a finished run
// shows "Finished" for a moment, then the program ends; any other failure is shown by the
// general error handler and the window stays open for another run.
void TMainForm::HandleRunResult(const orbcat::RunResult& result) {
  if (close_after_run_) {
    close();
    return;
  }
  switch (result.outcome) {
    case RunOutcome::kDownloadFailed:
      orbcat::ui::ShowMessageBox(this, {orbcat::ui::kApplicationTitle, QString::fromStdString(result.message),
                                        QMessageBox::NoIcon, QMessageBox::Ok});
      close();
      return;
    case RunOutcome::kFinished:
      // The busy cursor stays until the window closes.
      QTimer::singleShot(environment_.close_pause, this, [this] { close(); });
      return;
    case RunOutcome::kFailed:
    case RunOutcome::kInterrupted:
      orbcat::ui::ShowGeneralError(this, result.message);
      SetRunInputsEnabled(true);
      return;
  }
}

// An exception out of the run is a fault of the program; it is shown like any error and the
// window stays usable.
void TMainForm::HandleRunFault(std::exception_ptr error) {
  SetBusyCursorShown(false);
  if (close_after_run_) {
    close();
    return;
  }
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& failure) {
    orbcat::ui::ShowGeneralError(this, failure);
  } catch (...) {
    orbcat::ui::ShowGeneralError(this, "Unknown error");
  }
  SetRunInputsEnabled(true);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    // Stop the run at its next check; it closes and removes its files, then OnRunEnded closes
    // the window for real.
    front_end_->RequestStop();
    close_after_run_ = true;
    event->ignore();
    return;
  }
  SetBusyCursorShown(false);
  event->accept();
}

void TMainForm::SetRunInputsEnabled(bool enabled) {
  for (QWidget* input : std::initializer_list<QWidget*>{Scarica, Tutti, diecimila, OnlyFirst, NumeroRigheDa,
                                                        NumeroRigheA, CreateOnly, DeleteAfterDownload, FTP_Group}) {
    input->setEnabled(enabled);
  }
}

void TMainForm::SetBusyCursorShown(bool busy) {
  if (busy == busy_cursor_shown_) return;
  busy_cursor_shown_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void TMainForm::ShowRunProgress(const orbcat::RunProgress& progress) {
  if (!running_) return;  // a late update after the run's end
  constexpr int kSteps = 1000;
  const QLocale locale = Locale();
  const auto megabytes = [&locale](std::uint64_t bytes) {
    return locale.toString(static_cast<double>(bytes) / 1e6, 'f', 1);
  };
  QString text = progress.stage == orbcat::RunStage::kDownload
                     ? QStringLiteral("Downloading %1 MB").arg(megabytes(progress.done))
                     : QStringLiteral("Converting: %1 lines").arg(orbcat::ui::GroupedNumber(progress.lines, locale));
  if (progress.total > 0) {
    const std::uint64_t done = progress.done < progress.total ? progress.done : progress.total;
    progress_bar_->setRange(0, kSteps);
    progress_bar_->setValue(static_cast<int>(done * kSteps / progress.total));
    if (progress.stage == orbcat::RunStage::kDownload) text += QStringLiteral(" of %1").arg(megabytes(progress.total));
  } else {
    progress_bar_->setRange(0, 0);  // size unknown: a busy bar
  }
  progress_bar_->setFormat(text);
  progress_bar_->show();
}
