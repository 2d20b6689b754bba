// The window from the keyboard and the mouse in its edits: the range edits' key filter, paste
// and drop into them, their context menu, focus in a range edit choosing "From", and Tab and the
// arrow keys through the controls and the sets of radio buttons. (The middle-click paste, which
// needs an X selection, is in window_x11_test.)
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "Main.h"
#include "window_test_support.h"

using orbcat::testing::FocusName;
using orbcat::testing::QtTempFolder;
using orbcat::testing::TestEnvironment;

namespace {

// Drags `text` over the edit and drops it there, as another program's drag would.
void DropText(QWidget* edit, const QString& text) {
  // Sends enter, move and drop in that order, all at the edit's centre, so the drop arrives the
  // way a real drag delivers it rather than as a lone drop event.
  QMimeData data;
  data.setText(text);
  const QPointF where(edit->width() / 2.0, edit->height() / 2.0);
  QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  QDragMoveEvent move(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &move);
  QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &drop);
}

}  // namespace

class WindowKeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Destroying a shown form at the end of a test closes its window; this stops that from quitting
  // the test application before the later tests run.
  void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
  void keyFilter_data();
  void keyFilter();
  void pasteAndDropChangeNothingInARangeEdit_data();
  void pasteAndDropChangeNothingInARangeEdit();
  void contextMenuOffersNoPaste();
  void textCanStillBeRemovedOrSetByTheProgram();
  void focusInARangeEditChoosesFrom_data();
  void focusInARangeEditChoosesFrom();
  void tabEntersARadioSetOnItsCheckedItem_data();
  void tabEntersARadioSetOnItsCheckedItem();
  void arrowKeysMoveWithinARadioSetAndMoveItsTabStop();
};

// The From edit starts as "1" and the To edit as "500", so each expected text is that start with
// the keys applied at the end: To with 0 then 9 gives "50009", Backspace in To gives "50", and
// minus, plus and comma leave "500".
void WindowKeyboardTest::keyFilter_data() {
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QKeySequence>("keys");
  QTest::addColumn<QString>("expected");
  const QString from = QStringLiteral("NumeroRigheDa");
  const QString to = QStringLiteral("NumeroRigheA");
  QTest::newRow("digit") << from << QKeySequence(Qt::Key_7) << "17";
  QTest::newRow("digits in TO") << to << QKeySequence(Qt::Key_0, Qt::Key_9) << "50009";
  QTest::newRow("full stop") << from << QKeySequence(Qt::Key_Period) << "1.";
  QTest::newRow("backspace") << to << QKeySequence(Qt::Key_Backspace) << "50";
  QTest::newRow("letter") << from << QKeySequence(Qt::Key_A) << "1";
  QTest::newRow("capital letter") << from << QKeySequence(Qt::SHIFT | Qt::Key_X) << "1";
  QTest::newRow("blank") << from << QKeySequence(Qt::Key_Space) << "1";
  QTest::newRow("minus") << to << QKeySequence(Qt::Key_Minus) << "500";
  QTest::newRow("plus") << to << QKeySequence(Qt::Key_Plus) << "500";
  QTest::newRow("comma") << to << QKeySequence(Qt::Key_Comma) << "500";
  // The two paste shortcuts leave "1" even though keyFilter puts "99x" on the clipboard first.
  QTest::newRow("ctrl+v paste") << from << QKeySequence(Qt::CTRL | Qt::Key_V) << "1";
  QTest::newRow("shift+insert paste") << from << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << "1";
  // Ctrl+A changes nothing visible here: the 5 that follows still lands after the 1, giving "15".
  QTest::newRow("ctrl+a") << from << QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_A), QKeyCombination(Qt::Key_5)) << "15";
  // Ctrl+Backspace deletes the whole word "500" before the cursor, leaving the edit empty.
  QTest::newRow("ctrl+backspace word") << to << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << "";
  QTest::newRow("enter") << from << QKeySequence(Qt::Key_Return) << "1";
  QTest::newRow("escape") << from << QKeySequence(Qt::Key_Escape) << "1";
  // Left moves the cursor before the 1, so the 2 goes in ahead of it: "21"; likewise Home then
  // Delete removes the leading 5 of "500".
  QTest::newRow("left then digit") << from << QKeySequence(Qt::Key_Left, Qt::Key_2) << "21";
  QTest::newRow("home then delete") << to << QKeySequence(Qt::Key_Home, Qt::Key_Delete) << "00";
  // The B between the digits is dropped while both digits go in: 1, 2, 3 gives "123".
  QTest::newRow("letter between digits") << from << QKeySequence(Qt::Key_2, Qt::Key_B, Qt::Key_3) << "123";
}

void WindowKeyboardTest::keyFilter() {
  QFETCH(QString, edit);
  QFETCH(QKeySequence, keys);
  QFETCH(QString, expected);
  // The clipboard holds "99x" so that a paste shortcut slipping past the filter would change the
  // text.
  QGuiApplication::clipboard()->setText(QStringLiteral("99x"));
  // An unshown form with default settings and no downloader is enough: QTest delivers the keys
  // straight to the edit.
  TMainForm form({}, {});
  auto* line_edit = form.findChild<QLineEdit*>(edit);
  QVERIFY(line_edit != nullptr);
  QTest::keySequence(line_edit, keys);
  QCOMPARE(line_edit->text(), expected);
}

// Each row offers text by one route: the clipboard with paste(), a drop, or an input method's
// commit string; selectAllFirst selects the whole text first, so an accepted paste would replace
// it.
void WindowKeyboardTest::pasteAndDropChangeNothingInARangeEdit_data() {
  QTest::addColumn<QString>("route");
  QTest::addColumn<QString>("offered");  // the clipboard's, the dragged or the input method's text
  QTest::addColumn<bool>("selectAllFirst");
  QTest::newRow("paste() with letters") << "paste" << "99x" << false;
  QTest::newRow("paste() with digits") << "paste" << "42" << false;
  QTest::newRow("paste() over the whole text") << "paste" << "42" << true;
  QTest::newRow("drop of letters") << "drop" << "abc" << false;
  QTest::newRow("drop of digits") << "drop" << "77" << true;
  QTest::newRow("input method text") << "input method" << "9z" << false;
}

void WindowKeyboardTest::pasteAndDropChangeNothingInARangeEdit() {
  QFETCH(QString, route);
  QFETCH(QString, offered);
  QFETCH(bool, selectAllFirst);
  TMainForm form({}, {});
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QLineEdit* edit = form.NumeroRigheA;
  QTest::keyClick(edit, Qt::Key_7);  // typing works, and leaves a step to undo
  QCOMPARE(edit->text(), QStringLiteral("5007"));
  if (selectAllFirst) edit->selectAll();
  if (route == QStringLiteral("paste")) {
    QGuiApplication::clipboard()->setText(offered);
    edit->paste();
  } else if (route == QStringLiteral("drop")) {
    DropText(edit, offered);
  } else {
    // A commit string is the text an input method hands the edit once composing ends; sending it
    // directly covers that path without a real input method.
    QInputMethodEvent commit;
    commit.setCommitString(offered);
    QApplication::sendEvent(edit, &commit);
  }
  // Whatever the route and the offered text, digits included, the text stays "5007".
  QCOMPARE(edit->text(), QStringLiteral("5007"));
  QTest::keyClick(edit, Qt::Key_Backspace);  // and the edit still takes keys afterwards
  QTest::keyClick(edit, Qt::Key_1);
  // With the whole text still selected, Backspace clears it and the 1 gives "1"; otherwise
  // Backspace removes the 7 and the 1 gives "5001". This also shows the selection survived the
  // refused paste.
  QCOMPARE(edit->text(), selectAllFirst ? QStringLiteral("1") : QStringLiteral("5001"));
}

// The context menu keeps its other commands; its Paste, if chosen, does nothing.
void WindowKeyboardTest::contextMenuOffersNoPaste() {
  TMainForm form({}, {});
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
  QStringList commands;
  bool paste_enabled = true;
  // Queued before the context menu event is sent; it runs once events are processed with the menu
  // as the active popup, lists its commands, triggers Paste and closes the menu. If no popup is
  // active it records nothing, and the QTRY_VERIFY below then fails.
  QTimer::singleShot(0, &form, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      // Menu texts carry a mnemonic and, after a tab, a shortcut: "&Paste\tCtrl+V" becomes
      // "Paste".
      const QString command = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
      commands << command;
      if (command != QStringLiteral("Paste")) continue;
      paste_enabled = action->isEnabled();
      // Paste is triggered whatever its state, and the check of the text at the end shows it
      // changed nothing.
      action->trigger();
    }
    menu->close();
  });
  // The event carries both local and global positions, as a right-click at (4, 4) in the From edit
  // would give.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(4, 4), form.NumeroRigheDa->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(form.NumeroRigheDa, &request);
  QTRY_VERIFY(!commands.isEmpty());
  QVERIFY2(commands.contains(QStringLiteral("Paste")), qPrintable(commands.join(QLatin1Char('|'))));
  QVERIFY(commands.contains(QStringLiteral("Copy")));
  QVERIFY(!paste_enabled);
  QCOMPARE(form.NumeroRigheDa->text(), QStringLiteral("1"));
}

// Typing and pasting are filtered, yet cut, setText and clear still change the text. Starting from
// "500", selecting two characters from index 1 selects "00", so cut leaves "5" and puts "00" on
// the clipboard.
void WindowKeyboardTest::textCanStillBeRemovedOrSetByTheProgram() {
  TMainForm form({}, {});
  QLineEdit* edit = form.NumeroRigheA;
  edit->setSelection(1, 2);
  edit->cut();
  QCOMPARE(edit->text(), QStringLiteral("5"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("00"));
  edit->setText(QStringLiteral("1.5"));
  QCOMPARE(edit->text(), QStringLiteral("1.5"));
  edit->clear();
  QCOMPARE(edit->text(), QString());
  edit->setText(QStringLiteral("2"));
  QGuiApplication::clipboard()->setText(QStringLiteral("3"));
  edit->paste();  // after the program has set it, pasting still changes nothing
  QCOMPARE(edit->text(), QStringLiteral("2"));
}

// Whichever mode is checked first and whether focus comes by a click, Tab or Shift+Tab, entering
// either range edit checks OnlyFirst.
void WindowKeyboardTest::focusInARangeEditChoosesFrom_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<Qt::FocusReason>("reason");
  QTest::newRow("click into From edit") << "diecimila" << "NumeroRigheDa" << Qt::MouseFocusReason;
  QTest::newRow("click into TO edit") << "Tutti" << "NumeroRigheA" << Qt::MouseFocusReason;
  QTest::newRow("tab into From edit") << "Tutti" << "NumeroRigheDa" << Qt::TabFocusReason;
  QTest::newRow("back-tab into TO edit") << "diecimila" << "NumeroRigheA" << Qt::BacktabFocusReason;
}

void WindowKeyboardTest::focusInARangeEditChoosesFrom() {
  QFETCH(QString, mode);
  QFETCH(QString, edit);
  QFETCH(Qt::FocusReason, reason);
  QtTempFolder folder;
  TMainForm form({}, {}, TestEnvironment(folder));
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.findChild<QRadioButton*>(mode)->setChecked(true);
  auto* line_edit = form.findChild<QLineEdit*>(edit);
  // A click gives the mouse reason; the keyboard reasons are set directly, since the real Tab
  // order is covered by the tests further down.
  if (reason == Qt::MouseFocusReason) {
    QTest::mouseClick(line_edit, Qt::LeftButton);
  } else {
    line_edit->setFocus(reason);
  }
  QTRY_VERIFY(line_edit->hasFocus());
  QVERIFY(form.OnlyFirst->isChecked());
  QVERIFY(!form.Tutti->isChecked());
  QVERIFY(!form.diecimila->isChecked());
  QCOMPARE(form.NumeroRigheDa->text(), QStringLiteral("1"));  // only reading changes no value
  QCOMPARE(form.NumeroRigheA->text(), QStringLiteral("500"));
}

// The first row checks diecimila and FTP_Group item 1; its ten Tabs from Scarica go round every
// stop once and come back to Scarica. Each radio set is one stop, entered on its checked item.
void WindowKeyboardTest::tabEntersARadioSetOnItsCheckedItem_data() {
  QTest::addColumn<QString>("mode");          // the radio button checked first
  QTest::addColumn<int>("source");            // the item of FTP_Group checked first
  QTest::addColumn<QString>("start");         // where the focus is first
  QTest::addColumn<bool>("backwards");        // Shift+Tab instead of Tab
  QTest::addColumn<QStringList>("focusAfterEachKey");
  QTest::newRow("the whole cycle with the defaults")
      << "diecimila" << 1 << "Scarica" << false
      << QStringList{"Memo1", "diecimila", "NumeroRigheDa", "CreateOnly", "DeleteAfterDownload", "STATUS",
                     "NumeroRigheA", "FTP_Group item 1", "BitBtn1", "Scarica"};
  // From Memo1, Tab enters the mode set on its checked item and the next Tab leaves the set
  // altogether, for the NumeroRigheDa edit.
  QTest::newRow("All checked") << "Tutti" << 1 << "Memo1" << false << QStringList{"Tutti", "NumeroRigheDa"};
  QTest::newRow("From checked") << "OnlyFirst" << 1 << "Memo1" << false << QStringList{"OnlyFirst", "NumeroRigheDa"};
  // Entering the From edit checks "From", which becomes the set's tab stop.
  QTest::newRow("back from the From edit") << "Tutti" << 1 << "NumeroRigheDa" << true
                                           << QStringList{"OnlyFirst", "Memo1"};
  // Shift+Tab from CreateOnly reaches NumeroRigheDa, which checks OnlyFirst, so the next Shift+Tab
  // lands on OnlyFirst rather than on diecimila.
  QTest::newRow("back from Create Only") << "diecimila" << 1 << "CreateOnly" << true
                                         << QStringList{"NumeroRigheDa", "OnlyFirst", "Memo1"};
  // With item 0 checked, Tab from NumeroRigheA enters FTP_Group on item 0.
  QTest::newRow("publisher checked") << "diecimila" << 0 << "NumeroRigheA" << false
                                     << QStringList{"FTP_Group item 0", "BitBtn1"};
  QTest::newRow("back from Check Mirror") << "diecimila" << 1 << "BitBtn1" << true
                                          << QStringList{"FTP_Group item 1", "NumeroRigheA"};
}

// Sends Tab (or Shift+Tab) to the focused control, as the keyboard does, and names the control
// that has the focus after each key.
void WindowKeyboardTest::tabEntersARadioSetOnItsCheckedItem() {
  QFETCH(QString, mode);
  QFETCH(int, source);
  QFETCH(QString, start);
  QFETCH(bool, backwards);
  QFETCH(QStringList, focusAfterEachKey);
  QtTempFolder folder;
  TMainForm form({}, {}, TestEnvironment(folder));
  form.findChild<QRadioButton*>(mode)->setChecked(true);
  form.FTP_Group->setItemIndex(source);
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // The starting focus is set by the program, not by a key, so it is not one of the listed steps.
  form.findChild<QWidget*>(start)->setFocus(Qt::OtherFocusReason);
  QCOMPARE(FocusName(form), start);
  QStringList focus_after_each_key;
  // One key per expected entry, each sent to whatever holds the focus at that moment.
  for (qsizetype key = 0; key < focusAfterEachKey.size(); ++key) {
    if (backwards) {
      // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, so that is what is
      // sent.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    focus_after_each_key << FocusName(form);
  }
  QCOMPARE(focus_after_each_key, focusAfterEachKey);
}

// Up from diecimila both moves the focus to Tutti and checks it; Tab then leaves the set. Left in
// FTP_Group likewise moves from item 1 to item 0 and selects it, and Shift+Tab from BitBtn1
// returns to item 0, now the set's tab stop.
void WindowKeyboardTest::arrowKeysMoveWithinARadioSetAndMoveItsTabStop() {
  QtTempFolder folder;
  TMainForm form({}, {}, TestEnvironment(folder));
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
  form.diecimila->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Up);
  QCOMPARE(FocusName(form), QStringLiteral("Tutti"));
  QVERIFY(form.Tutti->isChecked());
  press(Qt::Key_Tab);  // out of the set
  QCOMPARE(FocusName(form), QStringLiteral("NumeroRigheDa"));
  form.Memo1->setFocus(Qt::OtherFocusReason);
  press(Qt::Key_Tab);  // back in, on the item the From edit has checked
  QCOMPARE(FocusName(form), QStringLiteral("OnlyFirst"));
  form.NumeroRigheA->setFocus(Qt::OtherFocusReason);
  press(Qt::Key_Tab);
  QCOMPARE(FocusName(form), QStringLiteral("FTP_Group item 1"));
  press(Qt::Key_Left);
  QCOMPARE(FocusName(form), QStringLiteral("FTP_Group item 0"));
  QCOMPARE(form.FTP_Group->itemIndex(), 0);
  press(Qt::Key_Tab);
  QCOMPARE(FocusName(form), QStringLiteral("BitBtn1"));
  press(Qt::Key_Backtab);
  QCOMPARE(FocusName(form), QStringLiteral("FTP_Group item 0"));
}

QTEST_MAIN(WindowKeyboardTest)
#include "window_keyboard_test.moc"
