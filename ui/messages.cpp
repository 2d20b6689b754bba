#include "messages.h"

#include <utility>

#include "run_error.h"
#include "window_settings.h"

namespace orbcat::ui {
namespace {

MessagePresenter& InstalledPresenter() {
  static MessagePresenter presenter;
  return presenter;
}

QMessageBox::StandardButton ShowRealMessageBox(QWidget* parent, const MessageRequest& request) {
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageRequest& request) {
  const MessagePresenter& presenter = InstalledPresenter();
  return presenter ? presenter(parent, request) : ShowRealMessageBox(parent, request);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
  return std::exchange(InstalledPresenter(), std::move(presenter));
}

void ShowGeneralError(QWidget* parent, std::string_view text) {
  const std::string shown = WithFullStop(text);
  ShowMessageBox(parent, {kApplicationTitle, QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                          QMessageBox::Critical, QMessageBox::Ok});
}

void ShowGeneralError(QWidget* parent, const std::exception& error) { ShowGeneralError(parent, error.what()); }

}  // namespace orbcat::ui
