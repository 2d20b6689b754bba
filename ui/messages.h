// Every message box of the program goes through one function, so that tests can record the
// boxes instead of blocking on them.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include <QMessageBox>
#include <QString>

#include "message_boxes.h"

class QWidget;

namespace orbcat::ui {

struct MessageRequest {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

using MessagePresenter = std::function<QMessageBox::StandardButton(QWidget* parent, const MessageRequest&)>;

// Shows a modal message box (or hands it to the presenter a test has installed) and returns the
// button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageRequest& request);

// The form's box as Qt shows it.
MessageRequest RequestFor(const orbcat::form::BoxMessage& box);
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const orbcat::form::BoxMessage& box);

// Installs another presenter and returns the one in use; an empty presenter restores real boxes.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The application's general error handler: the error's text with the full-stop rule, the
// application title as caption, an error icon and an OK button. The program keeps running.
void ShowGeneralError(QWidget* parent, std::string_view text);
void ShowGeneralError(QWidget* parent, const std::exception& error);

}  // namespace orbcat::ui
