// The run behind the button, as the shared run session drives it: the run works on its own
// thread so that the window keeps painting and shows its progress; the run's choices are
// disabled until it ends, and closing the window stops it cleanly before the program ends. This
// file only renders the session's reports and its decision after the run.
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Main.h"
#include "messages.h"
#include "qt_text.h"

using orbcat::form::AfterRunAction;
using orbcat::form::RunSession;

std::unique_ptr<RunSession> TMainForm::MakeRunSession() {
  // Tasks posted to a window that is gone are dropped by Qt with the window.
  orbcat::form::PostToUi post = [this](std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  };
  RunSession::Reports reports;
  reports.clear_status_log = [this] { STATUS->clear(); };
  reports.append_status_line = [this](const std::string& line) { AppendStatusLine(orbcat::ui::Utf8(line)); };
  reports.show_progress = [this](const orbcat::RunProgress& progress) { ShowRunProgress(progress); };
  reports.set_busy_cursor = [this](bool busy) { SetBusyCursorShown(busy); };
  reports.ended = [this](const orbcat::form::RunEnd& end) { OnRunEnded(end); };
  return std::make_unique<RunSession>(std::move(post), std::move(reports));
}

void TMainForm::ScaricaClick() {
  try {
    const RunSession::StartResult start =
        session_->Start({ReadRunOptions(), {Astorb_dat_path, Asteroid_cat_path}, addresses_.Sources(), download_});
    if (start.error) orbcat::ui::ShowMessageBox(this, *start.error);
    if (start.started) SetRunInputsEnabled(false);
  } catch (const std::exception& error) {  // a fault of the program, such as no thread to be had
    orbcat::ui::ShowGeneralError(this, error);
  }
}

void TMainForm::OnRunEnded(const orbcat::form::RunEnd& end) {
  progress_bar_->hide();
  HandleRunEnd(end);
  emit runEnded();
}

void TMainForm::HandleRunEnd(const orbcat::form::RunEnd& end) {
  const orbcat::form::AfterRun after = orbcat::form::DecideAfterRun(end);
  switch (after.action) {
    case AfterRunAction::kCloseNow:
      close();
      return;
    case AfterRunAction::kShowMessageThenClose:
      orbcat::ui::ShowMessageBox(this, after.box);
      close();
      return;
    case AfterRunAction::kPauseThenClose:  // the busy cursor stays until the window closes
      QTimer::singleShot(environment_.close_pause, this, [this] { close(); });
      return;
    case AfterRunAction::kStayOpenShowError:
      orbcat::ui::ShowMessageBox(this, after.box);
      SetRunInputsEnabled(true);
      return;
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (session_ != nullptr && session_->running()) {
    // Stop the run at its next check; it closes and removes its files, then its end closes the
    // window for real.
    session_->RequestStop();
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
  constexpr int kSteps = 1000;  // the permille of the form's progress
  if (const std::optional<int> permille = orbcat::form::ProgressPermille(progress)) {
    progress_bar_->setRange(0, kSteps);
    progress_bar_->setValue(*permille);
  } else {
    progress_bar_->setRange(0, 0);  // size unknown: a busy bar
  }
  progress_bar_->setFormat(orbcat::ui::Utf8(orbcat::form::ProgressText(progress, Regional())));
  progress_bar_->show();
}
