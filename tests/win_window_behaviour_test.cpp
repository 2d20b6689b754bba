// The Win32 window's small handlers: the range edits' key rule (typed and pasted), entering a
// range edit picks "From", the link labels and the mirror button open their addresses through
// the desktop seam, and the second-start check.
#include <gtest/gtest.h>

#include <cstring>

#include "instance_check.h"
#include "range_edit.h"
#include "win_window_test_support.h"

namespace orbcat {
namespace {

using win_testing::Checked;
using win_testing::RecordingDesktop;
using win_testing::ShownForm;
using win_testing::Text;

// One parametrised case: a character typed into a range edit that holds "12" with the caret at its
// end, and the text the edit must hold afterwards.
struct KeyCase {
  const char* name;
  wchar_t key;
  std::string expected;  // the edit's text after "12" and the key
};
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const KeyCase& param, std::ostream* out) { *out << param.name; }

class WinRangeKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WinRangeKeyTest, TypedCharacterPassesTheKeyRule) {
  ShownForm shown;
  // Both range edits must follow the same rule, so each case is checked on each of them.
  for (HWND edit : {shown.form->NumeroRigheDa, shown.form->NumeroRigheA}) {
    SetWindowTextW(edit, L"12");
    // Puts the caret after "12" with nothing selected, so an accepted character is appended rather
    // than replacing a selection.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    // The lParam of 1 is a repeat count of one, so the key arrives once.
    SendMessageW(edit, WM_CHAR, GetParam().key, 1);
    EXPECT_EQ(Text(edit), GetParam().expected);
  }
}

// Digits, zero, the dot and Backspace (8) pass; Backspace removes the '2' and leaves "1". Letters,
// the blank, the minus sign, a non-ASCII letter and Ctrl+V (character 22) are refused, so the text
// stays "12". The last argument names each instance after its case, for example "Digit".
INSTANTIATE_TEST_SUITE_P(Keys, WinRangeKeyTest,
                         ::testing::Values(KeyCase{"Digit", L'7', "127"}, KeyCase{"Zero", L'0', "120"},
                                           KeyCase{"Dot", L'.', "12."}, KeyCase{"Backspace", 8, "1"},
                                           KeyCase{"Letter", L'a', "12"}, KeyCase{"Blank", L' ', "12"},
                                           KeyCase{"Minus", L'-', "12"}, KeyCase{"NonAscii", L'\u00e9', "12"},
                                           KeyCase{"ControlV", 22, "12"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The size counts the terminating null, because CF_UNICODETEXT must end in one. The memory is not
// freed here, since the clipboard takes it over with SetClipboardData. A failed OpenClipboard ends
// the helper through the ASSERT.
void PutOnClipboard(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// Each paste goes to the end of "500". A paste is taken whole when every character passes, so
// "9000" gives "5009000". A single bad character (a letter, a blank or a backspace) refuses the
// whole paste, leaving "500". An empty paste text also fails the check.
TEST(WinRangeEdit, PasteIsTakenOnlyWhenEveryCharacterPasses) {
  ShownForm shown;
  const HWND edit = shown.form->NumeroRigheA;
  const struct {
    const wchar_t* clipboard;
    const char* expected;
  } cases[] = {{L"9000", "5009000"}, {L"1.5", "5001.5"}, {L"12a", "500"}, {L" 7", "500"}, {L"1\b", "500"}};
  for (const auto& paste : cases) {
    SetWindowTextW(edit, L"500");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    PutOnClipboard(shown.form->Handle(), paste.clipboard);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), paste.expected) << win::Utf8(paste.clipboard);
  }
  EXPECT_FALSE(win::PasteTextPasses(L""));
}

TEST(WinRangeEdit, EnteringEitherEditPicksFrom) {
  for (const bool second : {false, true}) {
    ShownForm shown;
    const win::TMainForm& form = *shown.form;
    // Tutti is picked first, so the switch to OnlyFirst is something the focus change must cause.
    SendMessageW(form.Tutti, BM_CLICK, 0, 0);
    ASSERT_TRUE(Checked(form.Tutti));
    SetFocus(second ? form.NumeroRigheA : form.NumeroRigheDa);
    // Lets any messages posted by the focus change be handled before the checks.
    win_testing::PumpPending();
    EXPECT_TRUE(Checked(form.OnlyFirst));
    EXPECT_FALSE(Checked(form.Tutti));
    EXPECT_FALSE(Checked(form.diecimila));
    EXPECT_EQ(form.ReadRunOptions().mode, SelectionMode::kRange);
  }
}

// Each label gets a press and release at (2, 2) inside it. The mirror button's address is the
// mirror host with https and "/astorbceck.asp". All three are opened with the form as owner and
// nothing else happens: the status log stays "Ready", no box is shown and the work folder stays
// empty.
TEST(WinWindowLinks, LabelsAndMirrorButtonOpenTheirAddressesAndNothingElse) {
  RecordingDesktop desktop;
  Settings settings;
  settings.link1 = "https://one.example/";
  settings.link2 = "http://two.example/";
  settings.mirror_host = "mirror.example";
  ShownForm shown(settings);
  const win::TMainForm& form = *shown.form;
  for (HWND label : {form.Label1, form.Label2}) {
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  SendMessageW(form.BitBtn1, BM_CLICK, 0, 0);
  win_testing::PumpPending();
  ASSERT_EQ(desktop.opened.size(), 3U);
  EXPECT_EQ(desktop.opened[0].address, "https://one.example/");
  EXPECT_EQ(desktop.opened[1].address, "http://two.example/");
  EXPECT_EQ(desktop.opened[2].address, "https://mirror.example/astorbceck.asp");
  for (const auto& opened : desktop.opened) EXPECT_EQ(opened.owner, form.Handle());
  EXPECT_EQ(form.StatusLog(), std::vector<std::string>{"Ready"});
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_TRUE(shown.work.Names().empty());
}

TEST(WinSecondStart, RefusedWhileAMainFormWindowExistsUnlessUnderADebugger) {
  // Start is refused only when the first argument is true and the second is false.
  EXPECT_FALSE(win::ShouldRefuseStart(false, false));
  EXPECT_TRUE(win::ShouldRefuseStart(true, false));
  EXPECT_FALSE(win::ShouldRefuseStart(true, true));
  // The recording desktop catches the box instead of showing it, so the test is not blocked.
  RecordingDesktop desktop;
  EXPECT_FALSE(win::MainFormWindowExists());
  EXPECT_FALSE(win::RefuseSecondStart());
  {
    ShownForm shown;
    SetWindowTextW(shown.form->Handle(), L"any other title");  // the class alone counts
    EXPECT_TRUE(win::MainFormWindowExists());
    EXPECT_TRUE(win::RefuseSecondStart());
    ASSERT_EQ(desktop.boxes.size(), 1U);
    EXPECT_EQ(desktop.boxes[0].box, form::AlreadyActiveBox());
    // MB_OKCANCEL alone means the box carries no icon flag.
    EXPECT_EQ(win::BoxFlags(desktop.boxes[0].box), static_cast<UINT>(MB_OKCANCEL));  // no icon
    EXPECT_EQ(desktop.boxes[0].box.caption, "Shuting down, program already active");
    EXPECT_EQ(desktop.boxes[0].box.text, "Application Already Active");
  }
  // Once the shown form's scope has ended and pending messages are handled, no TMainForm window
  // remains.
  win_testing::PumpPending();
  EXPECT_FALSE(win::MainFormWindowExists());
}

}  // namespace
}  // namespace orbcat
