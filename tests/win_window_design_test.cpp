// The Win32 window against the design: its class, caption and owner, its client size and place,
// every control's kind, rectangle (scaled to the DPI), text and flags, the tab order, the status
// bar, the tooltips, the colours, the font and the file status panel that FormShow fills.
#include <gtest/gtest.h>

#include <filesystem>

#include "dpi.h"
#include "red_button.h"
#include "status_texts.h"
#include "win_window_test_support.h"

namespace orbcat {
namespace {

using form::Component;
using form::ComponentKind;
using win_testing::ClassName;
using win_testing::RectInParent;
using win_testing::ShownForm;
using win_testing::Text;

// Maps each design kind to the Win32 class its control must have: labels and the radio group frame
// are Static, memos and edits are Edit, and the status bar uses its common control class. Any
// other kind is expected to be a Button.
std::string ExpectedClass(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::kLabel:
    case ComponentKind::kRadioGroup: return "Static";
    case ComponentKind::kMemo:
    case ComponentKind::kEdit: return "Edit";
    case ComponentKind::kStatusBar: return "msctls_statusbar32";
    default: return "Button";
  }
}

TEST(WinWindowDesign, ClassCaptionOwnerAndClientSize) {
  ShownForm shown;
  const HWND window = shown.form->Handle();
  EXPECT_EQ(ClassName(window), "TMainForm");
  EXPECT_EQ(Text(window), "Ver. 3.5  -  06/30/2022");
  // The form is owned by the application window captioned "ASTEROID.CAT ". It lacks
  // WS_EX_APPWINDOW, so that owner is the one the taskbar shows.
  const HWND owner = GetWindow(window, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner, shown.form->ApplicationWindow());
  EXPECT_EQ(Text(owner), "ASTEROID.CAT ");
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);  // sizeable, system menu, min and max box
  RECT client{};
  GetClientRect(window, &client);
  const UINT dpi = shown.form->Dpi();
  // The design's 604 by 448 client area is scaled to the window's DPI.
  EXPECT_EQ(client.right, win::Scale(604, dpi));
  EXPECT_EQ(client.bottom, win::Scale(448, dpi));
  // Win32 takes a system colour index plus one as a class background brush, so this is the button
  // face colour.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST(WinWindowDesign, IsCentredOnTheWorkArea) {
  ShownForm shown;
  RECT outer{};
  GetWindowRect(shown.form->Handle(), &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(shown.form->Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  // left+right is twice the horizontal centre, so comparing the sums compares the centres. The
  // tolerance of 2 on the sums allows an odd pixel of rounding.
  EXPECT_NEAR(outer.left + outer.right, monitor.rcWork.left + monitor.rcWork.right, 2);
  EXPECT_NEAR(outer.top + outer.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 2);
}

// Every control at its design place; labels may be wider where their caption needs it.
void ExpectDesignBounds(const win::TMainForm& form, UINT dpi) {
  for (const Component& component : form.Design().components) {
    // The manifest has no window. The status bar is docked instead of placed, and has its own
    // test.
    if (component.kind == ComponentKind::kManifest || component.kind == ComponentKind::kStatusBar) continue;
    SCOPED_TRACE(component.name);
    const HWND control = form.ComponentWindow(component.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassName(control), ExpectedClass(component.kind));
    const RECT expected = win::ScaledBounds(component.bounds, dpi);
    const RECT actual = RectInParent(control);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.bottom, expected.bottom);
    // Labels may grow to the right to fit their caption, but keep the left, top and bottom edges.
    if (component.kind == ComponentKind::kLabel) {
      EXPECT_GE(actual.right, expected.right);
    } else {
      EXPECT_EQ(actual.right, expected.right);
    }
  }
}

TEST(WinWindowDesign, ControlsSitAtTheirDesignBounds) {
  ShownForm shown;
  ExpectDesignBounds(*shown.form, shown.form->Dpi());
}

TEST(WinWindowDesign, ADpiChangeScalesEveryBoundAndTheFont) {
  ShownForm shown;
  RECT suggested{100, 100, 100 + 930, 100 + 730};
  // WM_DPICHANGED carries the new X and Y DPI in the low and high words, and the suggested window
  // rectangle in lParam.
  SendMessageW(shown.form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(shown.form->Dpi(), 144U);
  ExpectDesignBounds(*shown.form, 144);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(shown.form->Scarica, WM_GETFONT, 0, 0)), sizeof font, &font);
  // 11 × 144 / 96 = 16.5, rounded half up to 17; the negative height asks for character height
  // rather than cell height.
  EXPECT_EQ(font.lfHeight, -17);  // 11 pixels at 96 DPI, half up
}

TEST(WinWindowDesign, TextsAndChecksAreTheDesigns) {
  ShownForm shown;
  const win::TMainForm& form = *shown.form;
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Scarica", "Tutti", "diecimila",
                           "OnlyFirst", "NumeroRigheDa", "CreateOnly", "DeleteAfterDownload", "NumeroRigheA", "BitBtn1",
                           "LastSaved_Astorb", "LastSaved_Asteroid", "Astorb_dat_size", "Asteroid_cat_size"}) {
    // Each control's window text, read as UTF-8, must equal the design text of the component with
    // the same name.
    EXPECT_EQ(Text(form.ComponentWindow(name)), form.Design().Find(name).text) << name;
  }
  std::string help;
  const std::vector<std::string>& lines = form.Design().Find("Memo1").lines;
  // The memo's design lines are joined with CRLF and nothing after the last one, as an Edit
  // control shows them.
  for (std::size_t index = 0; index < lines.size(); ++index) help += (index == 0 ? "" : "\r\n") + lines[index];
  EXPECT_EQ(Text(form.Memo1), help);
  EXPECT_EQ(form.StatusLog(), std::vector<std::string>{"Ready"});
  EXPECT_TRUE(win_testing::Checked(form.diecimila));
  EXPECT_FALSE(win_testing::Checked(form.Tutti) || win_testing::Checked(form.OnlyFirst));
  EXPECT_FALSE(win_testing::Checked(form.CreateOnly) || win_testing::Checked(form.DeleteAfterDownload));
  // Both the help memo and the status log are read-only.
  for (HWND memo : {form.Memo1, form.STATUS}) EXPECT_NE(GetWindowLongPtrW(memo, GWL_STYLE) & ES_READONLY, 0);
}

TEST(WinWindowDesign, RadioGroupHoldsItsTwoItemsWithTheSecondSelected) {
  ShownForm shown;
  const win::TMainForm& form = *shown.form;
  const Component& group = form.Design().Find("FTP_Group");
  const RECT frame = RectInParent(form.FTP_Group);
  // Both items must lie within the group frame's rectangle in the form.
  for (int index = 0; index < 2; ++index) {
    const HWND item = form.FtpItem(index);
    EXPECT_EQ(Text(item), group.lines[static_cast<std::size_t>(index)]);
    const RECT rect = RectInParent(item);
    EXPECT_GE(rect.left, frame.left);
    EXPECT_LE(rect.right, frame.right);
    EXPECT_GE(rect.top, frame.top);
    EXPECT_LE(rect.bottom, frame.bottom);
  }
  // Item 0 ends left of where item 1 begins, so the items sit side by side rather than stacked.
  EXPECT_LT(RectInParent(form.FtpItem(0)).right, RectInParent(form.FtpItem(1)).left);  // two columns
  EXPECT_EQ(form.FtpItemIndex(), 1);
  EXPECT_EQ(Text(form.FTP_Group), "");  // no caption
}

TEST(WinWindowDesign, TabOrderIsTheDesigns) {
  ShownForm shown;
  const win::TMainForm& form = *shown.form;
  // A set of radio buttons is one stop: its checked button.
  const std::vector<HWND> expected = {form.Scarica, form.Memo1, form.diecimila, form.NumeroRigheDa, form.CreateOnly,
                                      form.DeleteAfterDownload, form.STATUS, form.NumeroRigheA, form.FtpItem(1),
                                      form.BitBtn1, form.Scarica};
  // The walk starts at Scarica and steps forward ten times. The last expected stop is Scarica
  // again, so the cycle has exactly ten stops and nothing hides between them.
  HWND at = form.Scarica;
  for (std::size_t index = 1; index < expected.size(); ++index) {
    at = GetNextDlgTabItem(form.Handle(), at, FALSE);
    EXPECT_EQ(at, expected[index]) << "stop " << index << ": " << Text(at);
  }
  // Inside a group, the arrow-key order runs diecimila, OnlyFirst, Tutti; in the FTP group it runs
  // from item 1 to item 0.
  EXPECT_EQ(GetNextDlgGroupItem(form.Handle(), form.diecimila, FALSE), form.OnlyFirst);
  EXPECT_EQ(GetNextDlgGroupItem(form.Handle(), form.OnlyFirst, FALSE), form.Tutti);
  EXPECT_EQ(GetNextDlgGroupItem(form.Handle(), form.FtpItem(1), FALSE), form.FtpItem(0));
  EXPECT_EQ(GetFocus(), form.Scarica);
}

TEST(WinWindowDesign, StatusBarIsDockedAtTheBottomWithItsText) {
  ShownForm shown;
  const win::TMainForm& form = *shown.form;
  EXPECT_EQ(SendMessageW(form.StatusBar1, SB_GETPARTS, 0, 0), 1);  // one panel
  wchar_t text[128] = {};
  SendMessageW(form.StatusBar1, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(win::Utf8(text), "Asteroid data for Skymap Pro");
  // The window is resized by 0 and then by 150 pixels. The bar must stay docked across the full
  // width at the bottom, while other controls such as Scarica keep their scaled design place.
  for (const int extra : {0, 150}) {
    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left + extra, outer.bottom - outer.top + extra,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(form.Handle(), &client);
    const RECT bar = RectInParent(form.StatusBar1);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(RectInParent(form.Scarica).left, win::Scale(312, form.Dpi()));  // the others keep their place
  }
  // While no run is going, the progress bar is hidden.
  EXPECT_FALSE(IsWindowVisible(form.ProgressBar()));
}

TEST(WinWindowDesign, HintsAreTooltipsOfTheirControls) {
  ShownForm shown;
  const win::TMainForm& form = *shown.form;
  EXPECT_EQ(SendMessageW(form.ToolTips(), TTM_GETTOOLCOUNT, 0, 0), 4);
  for (const char* name : {"Label1", "Label2", "Scarica", "BitBtn1"}) {
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = form.Handle();
    // A tool is looked up by its parent window plus the control's handle as its id. Only tools
    // registered that way are found.
    tool.uId = reinterpret_cast<UINT_PTR>(form.ComponentWindow(name));
    tool.lpszText = text;
    // wParam gives the buffer size in characters.
    SendMessageW(form.ToolTips(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(win::Utf8(text), form.Design().Find(name).hint) << name;
  }
}

// How many pure red pixels the button shows when printed into a bitmap.
int RedPixelsOf(HWND button) {
  // Draws the button's client area into a 32-bit DIB through WM_PRINTCLIENT. It then counts the
  // pixels whose low 24 bits, the RGB part, equal 0xFF0000.
  RECT client{};
  GetClientRect(button, &client);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, and BI_RGB at 32 bits stores each pixel as
  // 0x00RRGGBB in one uint32.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // GDI may batch drawing, so the flush makes the pixels land before they are read.
  GdiFlush();
  int red = 0;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (LONG index = 0; index < client.right * client.bottom; ++index) red += (pixels[index] & 0xFFFFFF) == 0xFF0000;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return red;
}

TEST(WinWindowDesign, DownloadButtonIsRedWhileEnabledAndGreyWhileDisabled) {
  ShownForm shown;
  const HWND button = shown.form->Scarica;
  EXPECT_EQ(win::RedButtonTextColour(true), RGB(255, 0, 0));
  EXPECT_EQ(win::RedButtonTextColour(false), GetSysColor(COLOR_GRAYTEXT));
  // While enabled, the button text must draw more than 20 pure red pixels. Once disabled, it draws
  // none and uses the grey text colour instead.
  EXPECT_GT(RedPixelsOf(button), 20);
  EnableWindow(button, FALSE);
  EXPECT_EQ(RedPixelsOf(button), 0);
  EXPECT_EQ(Text(button), "Download astorb.dat and create ASTEROID.CAT");
}

TEST(WinWindowDesign, StatusLogHasItsBackgroundColour) {
  ShownForm shown;
  const HDC dc = GetDC(shown.form->STATUS);
  // The form's WM_CTLCOLORSTATIC handler is called directly for the read-only status edit. The
  // brush it returns and the background it sets on the DC must both be the log colour.
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(shown.form->Handle(), WM_CTLCOLORSTATIC,
                                                          reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(shown.form->STATUS)));
  LOGBRUSH colour{};
  ASSERT_NE(GetObjectW(brush, sizeof colour, &colour), 0);
  EXPECT_EQ(colour.lbColor, RGB(221, 238, 238));
  EXPECT_EQ(GetBkColor(dc), RGB(221, 238, 238));
  ReleaseDC(shown.form->STATUS, dc);
}

TEST(WinWindowDesign, FontIsTheDesignFaceAtElevenPixels) {
  ShownForm shown;
  LOGFONTW font{};
  GetObjectW(shown.form->Font(), sizeof font, &font);
  // A negative height is the character height in pixels, here 11 scaled to the DPI.
  EXPECT_EQ(font.lfHeight, -win::Scale(11, shown.form->Dpi()));
  ASSERT_TRUE(win::FontFamilyInstalled(L"MS Sans Serif")) << "the design face is missing (fonts-wine under Wine)";
  EXPECT_EQ(win::Utf8(font.lfFaceName), "MS Sans Serif");
  // Controls must use the form's own font object, not a copy.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(shown.form->Label1, WM_GETFONT, 0, 0)), shown.form->Font());
}

// FormShow: the folder, the two files' dates, ages and sizes, and the count, in the user's
// regional settings.
TEST(WinWindowDesign, FormShowFillsTheStatusPanel) {
  testing::TempFolder work;
  // 1379862 bytes is 9999 records of 138 bytes, the record size the run tests use, and the panel
  // is expected to count 9 999 asteroids.
  testing::WriteFile(work.file("asteroid.cat"), std::string(1379862, 'x'));
  testing::WriteFile(work.file("astorb.dat"), "");
  // The clock is injected 36 hours after astorb.dat's time, so the age is fixed; the panel must
  // call it "2 days ago".
  const Clock::time_point now = StatFile(work.file("astorb.dat")).modified + std::chrono::hours(36);
  win::WindowEnvironment environment;
  environment.working_folder = work.folder();
  environment.now = [now] { return now; };
  ShownForm shown(Settings{}, environment);
  wchar_t separator[8] = {};
  // The thousands separator is read from the user's locale, so the expectation holds for any
  // regional setting. With "," the size reads "1,379,862 Byte".
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8);
  const std::string sep = win::Utf8(separator);
  const win::TMainForm& form = *shown.form;
  EXPECT_EQ(Text(form.cartella), "Working folder: " + work.folder());
  EXPECT_EQ(Text(form.Asteroid_cat_size), "1" + sep + "379" + sep + "862 Byte");
  EXPECT_EQ(Text(form.Astorb_dat_size), "0 Byte");
  EXPECT_EQ(Text(form.Asteroid), "there are 9" + sep + "999 asteroids ");
  const std::string last_download = Text(form.LastSaved_Astorb);
  // rfind at position 0 returns 0 only when the text starts with the prefix.
  EXPECT_EQ(last_download.rfind("Astorb.dat last download ", 0), 0U) << last_download;
  EXPECT_TRUE(last_download.ends_with(" - 2 days ago")) << last_download;
  EXPECT_EQ(form.AstorbDatPath(), work.file("astorb.dat"));
  EXPECT_EQ(form.AsteroidCatPath(), work.file("asteroid.cat"));
  // The folder label must have widened to at least three times its scaled 34-unit design width to
  // show the path.
  EXPECT_GE(RectInParent(form.cartella).right - RectInParent(form.cartella).left, win::Scale(34, form.Dpi()) * 3);
}

TEST(WinWindowDesign, FormShowWithoutFilesKeepsTheDesignCaptionsAndUsesTheProgramsFolder) {
  win::WindowEnvironment environment;  // no working folder: the executable's
  ShownForm shown(Settings{}, environment);
  const win::TMainForm& form = *shown.form;
  EXPECT_EQ(Text(form.cartella), "Working folder: " + ExecutableFolder());
  // The caption checks only hold when no asteroid.cat lies beside the executable, since such a
  // file would fill the panel.
  if (!std::filesystem::exists(ExecutableFolder() + "asteroid.cat")) {
    EXPECT_EQ(Text(form.Asteroid_cat_size), "0");
    EXPECT_EQ(Text(form.LastSaved_Asteroid), "Asteroid.cat last saved    ");
    EXPECT_EQ(Text(form.Asteroid), "there are 0 asteroids ");
  }
}

}  // namespace
}  // namespace orbcat
