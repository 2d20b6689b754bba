/*
 * Routes every message box of the program through one stored presenter. If that presenter is
 * empty, a real modal QMessageBox runs. Once a test installs one with SetMessagePresenter, it gets
 * the request instead. Form-level BoxMessage values pass through RequestFor before either path
 * sees them.
 */
#include "messages.h"

#include <utility>

#include "qt_text.h"

namespace orbcat::ui {
namespace {

MessagePresenter& InstalledPresenter() {
  // Built empty on first use, so real boxes are shown until a presenter is installed.
  static MessagePresenter presenter;
  return presenter;
}

QMessageBox::StandardButton ShowRealMessageBox(QWidget* parent, const MessageRequest& request) {
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
  // exec() answers the pressed button as an int, which is cast back to the StandardButton it
  // holds.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageRequest& request) {
  const MessagePresenter& presenter = InstalledPresenter();
  // An empty std::function converts to false, which selects the real box.
  return presenter ? presenter(parent, request) : ShowRealMessageBox(parent, request);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
  // std::exchange hands back the previous presenter so a test can restore it afterwards.
  return std::exchange(InstalledPresenter(), std::move(presenter));
}

MessageRequest RequestFor(const orbcat::form::BoxMessage& box) {
  using orbcat::form::BoxButtons;
  using orbcat::form::BoxIcon;
  // Only kError becomes Critical and only kOkCancel gives two buttons; any other icon gives NoIcon
  // and any other buttons value gives OK alone.
  return {Utf8(box.caption), Utf8(box.text), box.icon == BoxIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon,
          box.buttons == BoxButtons::kOkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok};
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const orbcat::form::BoxMessage& box) {
  return ShowMessageBox(parent, RequestFor(box));
}

void ShowGeneralError(QWidget* parent, std::string_view text) {
  // The pressed button is discarded, since an error box only informs.
  ShowMessageBox(parent, orbcat::form::GeneralErrorBox(text));
}

void ShowGeneralError(QWidget* parent, const std::exception& error) { ShowGeneralError(parent, error.what()); }

}  // namespace orbcat::ui
