// What the window asks of the desktop beyond its own controls: opening a web address in the
// default browser and showing a modal message box. Both go through one replaceable seam, so that
// tests record them instead of starting a browser or waiting for a button.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "message_boxes.h"

namespace orbcat::win {

struct DesktopSeam {
  // Receives the owner window and the address (UTF-8).
  std::function<void(HWND owner, const std::string& address)> open_address;
  // Receives the owner window and the box; answers the button pressed (IDOK, IDCANCEL).
  std::function<int(HWND owner, const orbcat::form::BoxMessage& box)> show_box;
};

// Installs `seam` (an empty member: the real desktop) and gives back the one it replaces.
DesktopSeam SetDesktopSeam(DesktopSeam seam);

// ShellExecuteW with no verb, parameters or folder, shown normally.
void OpenAddress(HWND owner, const std::string& address);

// MessageBoxW with the box's caption, text, buttons and icon; the button pressed.
int ShowBox(HWND owner, const orbcat::form::BoxMessage& box);

// The MessageBoxW flags of a box.
UINT BoxFlags(const orbcat::form::BoxMessage& box);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace orbcat::win
