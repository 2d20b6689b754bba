/*
 * Builds the Qt main window and gives it its data. The constructor designs the shared form from
 * the addresses, renders it and then creates the run session. The first show fills the status
 * panel from the working folder. The event filter passes keys typed into the two range edits
 * through the form's key filter. The environment can fix the locale, the clock and the folder, so
 * tests and tools get fixed results; otherwise the system locale, the real clock and the
 * executable's folder are used.
 */
#include "Main.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QStatusBar>
#include <QUrl>

#include "os_calls.h"
#include "qt_text.h"
#include "range_keys.h"

using orbcat::ui::Utf8;

// form_ reads addresses_, so it relies on addresses_ being declared before form_ and already
// holding the moved-in value.
TMainForm::TMainForm(orbcat::ui::WindowAddresses addresses, orbcat::Downloader download,
                     orbcat::ui::WindowEnvironment environment, QWidget* parent)
    : QWidget(parent),
      addresses_(std::move(addresses)),
      download_(std::move(download)),
      environment_(std::move(environment)),
      form_(orbcat::form::DesignForm(orbcat::form::FormAddressesFrom(addresses_))) {
  CreateComponents();
  // The session's reports use STATUS and the progress bar, so the components must exist first.
  session_ = MakeRunSession();
}

TMainForm::~TMainForm() {
  session_.reset();  // the program is ending under a run: stop it and let it clean up
  // Restores the cursor only if this window set the busy one; otherwise it does nothing.
  SetBusyCursorShown(false);
}

void TMainForm::Label1Click() { OpenAddress(addresses_.link1); }

void TMainForm::Label2Click() { OpenAddress(addresses_.link2); }

void TMainForm::BitBtn1Click() { OpenAddress(addresses_.MirrorStatusUrl()); }

void TMainForm::OpenAddress(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));  // in the default web browser
}

void TMainForm::NumeroRigheDaKeyPress(QObject* /*sender*/, QChar& key) {
  // The filter may swap the key for another character, or return a null character to reject it.
  key = QChar(static_cast<char16_t>(orbcat::form::FilterRangeKey(key.unicode())));
}

// Entering either range edit selects the "only" choice, so typing a range implies it.
void TMainForm::NumeroRigheDaEnter(QObject* /*sender*/) { OnlyFirst->setChecked(true); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<orbcat::ui::RangeEdit*>(watched);
  // Every other watched object, and any other edit, goes to the default filter.
  if (edit == nullptr || (edit != NumeroRigheDa && edit != NumeroRigheA)) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) NumeroRigheDaEnter(watched);
  // Focus-in returns false here, so the edit still receives its focus.
  if (event->type() != QEvent::KeyPress) return false;
  const std::optional<QChar> typed = orbcat::ui::TypedCharacter(*static_cast<QKeyEvent*>(event));
  if (!typed) return false;  // a key that moves or deletes, not a character
  QChar key = *typed;
  NumeroRigheDaKeyPress(watched, key);
  // An unchanged key goes on to the edit as usual. A changed key is swallowed: a null key is
  // dropped, and any other character is typed in its place.
  if (key == *typed) return false;
  if (!key.isNull()) edit->typeText(QString(key));  // the handler typed another character instead
  return true;
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // shown_ makes the folder be read only on the first show, not when the window is shown again.
  if (shown_) return;
  shown_ = true;
  FormShow();
  Scarica->setFocus();  // the first control in tab order
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The other controls keep their design positions; the status bar stays docked at the bottom.
  StatusBar1->setGeometry(0, height() - StatusBar1->height(), width(), StatusBar1->height());
}

QLocale TMainForm::Locale() const { return environment_.locale ? *environment_.locale : QLocale::system(); }

orbcat::form::RegionalSettings TMainForm::Regional() const {
  const QLocale locale = Locale();
  orbcat::form::RegionalSettings regional;
  regional.thousands_separator = locale.groupSeparator().toStdString();
  regional.decimal_separator = locale.decimalPoint().toStdString();
  // The locale is captured by value, so the function stays valid after Regional returns.
  regional.short_date = [locale](orbcat::Clock::time_point time) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    const QDate local_date = QDateTime::fromMSecsSinceEpoch(milliseconds.count()).date();
    return locale.toString(local_date, QLocale::ShortFormat).toStdString();
  };
  return regional;
}

orbcat::Clock::time_point TMainForm::Now() const {
  return environment_.now ? environment_.now() : orbcat::Clock::now();
}

void TMainForm::SetLabelCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  orbcat::ui::GrowToFitCaption(label);
}

// Shows what is in the working folder. It only looks at the two files, it never opens them.
void TMainForm::FormShow() {
  // An empty working folder means the executable's own folder.
  const std::string folder =
      environment_.working_folder.empty() ? orbcat::ExecutableFolder() : environment_.working_folder;
  // Only the caption is decoded (where the name is not valid text it shows replacement marks).
  SetLabelCaption(cartella, Utf8(orbcat::form::kWorkingFolderPrefix) + QFile::decodeName(folder.c_str()));
  const orbcat::StatusPanel panel = orbcat::ReadStatusPanel(folder, Now());
  Astorb_dat_path = panel.astorb_dat_path;
  Asteroid_cat_path = panel.asteroid_cat_path;
  const orbcat::form::StatusPanelTexts texts = orbcat::form::PanelTexts(form_, panel, Regional());
  // A label with no caption keeps its design text.
  const auto set_if_given = [this](QLabel* label, const std::optional<std::string>& caption) {
    if (caption) SetLabelCaption(label, Utf8(*caption));
  };
  set_if_given(LastSaved_Astorb, texts.astorb_last_saved);
  set_if_given(Astorb_dat_size, texts.astorb_size);
  set_if_given(LastSaved_Asteroid, texts.catalog_last_saved);
  set_if_given(Asteroid_cat_size, texts.catalog_size);
  SetLabelCaption(Asteroid, Utf8(texts.asteroid_count));
}

orbcat::RunOptions TMainForm::ReadRunOptions() const {
  // The fields follow the order of the options structure that RunOptionsFrom takes.
  return orbcat::form::RunOptionsFrom({Tutti->isChecked(), OnlyFirst->isChecked(), NumeroRigheDa->text().toStdString(),
                                       NumeroRigheA->text().toStdString(), FTP_Group->itemIndex(),
                                       CreateOnly->isChecked(), DeleteAfterDownload->isChecked()});
}

QStringList TMainForm::statusLog() const {
  const QString text = STATUS->toPlainText();
  // Splitting an empty text would give one empty line, so an empty log returns no lines.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TMainForm::AppendStatusLine(const QString& line) { STATUS->appendPlainText(line); }
