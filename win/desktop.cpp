/*
 * Sends address opening and message boxes through one stored seam, converting UTF-8 text to wide
 * strings for the Win32 calls. Each seam member is checked on its own, so a test may replace one
 * action and leave the other real.
 */
#include "desktop.h"

#include <shellapi.h>

#include <utility>

#include "win32_paths.h"

namespace orbcat::win {
namespace {

DesktopSeam& InstalledSeam() {
  // Starts with both members empty, so the real desktop is used until a seam is installed.
  static DesktopSeam seam;
  return seam;
}

}  // namespace

std::wstring Wide(const std::string& utf8) { return orbcat::win32::WideFromUtf8(utf8); }

std::string Utf8(const std::wstring& wide) { return orbcat::win32::Utf8FromWide(wide); }

// Returns the replaced seam so a caller can put it back.
DesktopSeam SetDesktopSeam(DesktopSeam seam) { return std::exchange(InstalledSeam(), std::move(seam)); }

void OpenAddress(HWND owner, const std::string& address) {
  if (const DesktopSeam& seam = InstalledSeam(); seam.open_address) {
    seam.open_address(owner, address);
    return;
  }
  ShellExecuteW(owner, nullptr, Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

UINT BoxFlags(const orbcat::form::BoxMessage& box) {
  // Only kOkCancel gives two buttons; any other buttons value gives OK alone.
  UINT flags = box.buttons == orbcat::form::BoxButtons::kOkCancel ? MB_OKCANCEL : MB_OK;
  if (box.icon == orbcat::form::BoxIcon::kError) flags |= MB_ICONERROR;
  return flags;
}

int ShowBox(HWND owner, const orbcat::form::BoxMessage& box) {
  // The seam's answer is returned as is, standing in for the MessageBoxW result.
  if (const DesktopSeam& seam = InstalledSeam(); seam.show_box) return seam.show_box(owner, box);
  return MessageBoxW(owner, Wide(box.text).c_str(), Wide(box.caption).c_str(), BoxFlags(box));
}

}  // namespace orbcat::win
