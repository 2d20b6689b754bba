// What the window tests share: the scratch folder with Qt's names, a recorder for message boxes
// and opened addresses, and the generated astorb.dat as Qt bytes.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QList>

#include "Main.h"
#include "messages.h"
#include "test_support.h"
#include "window_settings.h"

namespace orbcat::testing {

// Records every message box instead of showing it, and whether the window was still visible.
class MessageRecorder {
 public:
  struct Shown {
    orbcat::ui::MessageRequest request;
    bool window_visible = false;
  };
  explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  QList<Shown> shown;

 private:
  orbcat::ui::MessagePresenter previous_;
};

// Records the addresses handed to the desktop for opening, for as long as it lives.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder();
  ~UrlRecorder() override;
  QList<QUrl> opened;

 public slots:
  void record(const QUrl& url) { opened.append(url); }
};

// The tests' scratch folder with Qt's names and contents, as the window tests handle them.
class QtTempFolder : public TempFolder {
 public:
  [[nodiscard]] QString path(const QString& name) const;
  [[nodiscard]] QStringList entries() const;  // file names, sorted
  void write(const QString& name, const QByteArray& content) const;
  [[nodiscard]] QByteArray read(const QString& name) const;

 private:
  [[nodiscard]] std::string NativePath(const QString& name) const;
};

// Lines 1 to `count` of the tests' generated astorb.dat, each ending in CR LF.
QByteArray AstorbFile(int count);

// The name of the control that has the keyboard focus (objectName); the items of FTP_Group,
// which have none, as "FTP_Group item N".
QString FocusName(const TMainForm& form);

// The environment of a test window: its folder, a fixed locale with "," as thousands separator.
orbcat::ui::WindowEnvironment TestEnvironment(const QtTempFolder& folder);

}  // namespace orbcat::testing
