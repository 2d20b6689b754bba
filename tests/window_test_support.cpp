#include "window_test_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QWidget>

namespace orbcat::testing {

MessageRecorder::MessageRecorder(QMessageBox::StandardButton answer) {
  previous_ = orbcat::ui::SetMessagePresenter([this, answer](QWidget* parent, const orbcat::ui::MessageRequest& request) {
    shown.append({request, parent != nullptr && parent->isVisible()});
    return answer;
  });
}

MessageRecorder::~MessageRecorder() { orbcat::ui::SetMessagePresenter(previous_); }

UrlRecorder::UrlRecorder() {
  QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "record");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "record");
}

UrlRecorder::~UrlRecorder() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

ScratchFolder::ScratchFolder() { dir_.setAutoRemove(true); }

QString ScratchFolder::path(const QString& name) const { return dir_.filePath(name); }

std::string ScratchFolder::folder() const { return QFile::encodeName(dir_.path() + QLatin1Char('/')).toStdString(); }

QStringList ScratchFolder::entries() const {
  return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void ScratchFolder::write(const QString& name, const QByteArray& content) const {
  QFile file(path(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) qFatal("cannot write a fixture");
}

QByteArray ScratchFolder::read(const QString& name) const {
  QFile file(path(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray AstorbLine(int number) {
  QByteArray line = QByteArray::number(number).rightJustified(6, ' ') + ' ' +
                    QByteArray("Asteroid-").append(QByteArray::number(number)).leftJustified(18, ' ');
  while (line.size() < 180) line.append(static_cast<char>('0' + line.size() % 10));
  return line;
}

QByteArray AstorbFile(int count) {
  QByteArray file;
  for (int number = 1; number <= count; ++number) file += AstorbLine(number) + "\r\n";
  return file;
}

QString FocusName(const TMainForm& form) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return QStringLiteral("(none)");
  for (int index = 0; index < form.FTP_Group->count(); ++index) {
    if (focus == form.FTP_Group->item(index)) return QStringLiteral("FTP_Group item %1").arg(index);
  }
  return focus->objectName();
}

orbcat::ui::WindowEnvironment TestEnvironment(const ScratchFolder& folder) {
  orbcat::ui::WindowEnvironment environment;
  environment.working_folder = folder.folder();
  environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return environment;
}

}  // namespace orbcat::testing
