/*
 * Qt-typed helpers for the window tests. MessageRecorder swaps in a message presenter that records
 * each request, notes whether its parent window was visible and answers with a fixed button, then
 * puts the previous presenter back on destruction. UrlRecorder sends desktop opens of http and
 * https addresses to its own slot. QtTempFolder turns Qt file names into the base folder's native
 * std::string paths and back through QFile's name encoding.
 */
#include "window_test_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QRadioButton>
#include <QWidget>

namespace orbcat::testing {

MessageRecorder::MessageRecorder(QMessageBox::StandardButton answer) {
  // The lambda captures this, so the recorder must outlive every message shown while it is
  // installed; the destructor reinstalls the saved presenter.
  previous_ = orbcat::ui::SetMessagePresenter([this, answer](QWidget* parent, const orbcat::ui::MessageRequest& request) {
    // A null parent counts as not visible.
    shown.append({request, parent != nullptr && parent->isVisible()});
    return answer;
  });
}

MessageRecorder::~MessageRecorder() { orbcat::ui::SetMessagePresenter(previous_); }

UrlRecorder::UrlRecorder() {
  // QDesktopServices::openUrl now calls the record slot by name for these schemes instead of
  // opening anything.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "record");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "record");
}

UrlRecorder::~UrlRecorder() {
  // Unset here so no handler is left pointing at a destroyed object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

std::string QtTempFolder::NativePath(const QString& name) const { return file(QFile::encodeName(name).toStdString()); }

QString QtTempFolder::path(const QString& name) const { return QFile::decodeName(NativePath(name).c_str()); }

QStringList QtTempFolder::entries() const {
  QStringList names;
  for (const std::string& name : Names()) names.append(QFile::decodeName(name.c_str()));
  return names;
}

void QtTempFolder::write(const QString& name, const QByteArray& content) const {
  WriteFile(NativePath(name), content.toStdString());
}

QByteArray QtTempFolder::read(const QString& name) const { return QByteArray::fromStdString(ReadFile(NativePath(name))); }

QByteArray AstorbFile(int count) { return QByteArray::fromStdString(NumberedRecords(count, "\r\n")); }

QString FocusName(const TMainForm& form) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return QStringLiteral("(none)");
  // Checked before objectName because the items of FTP_Group have no name of their own.
  for (int index = 0; index < form.FTP_Group->count(); ++index) {
    if (focus == form.FTP_Group->item(index)) return QStringLiteral("FTP_Group item %1").arg(index);
  }
  return focus->objectName();
}

orbcat::ui::WindowEnvironment TestEnvironment(const QtTempFolder& folder) {
  orbcat::ui::WindowEnvironment environment;
  environment.working_folder = folder.folder();
  environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return environment;
}

}  // namespace orbcat::testing
