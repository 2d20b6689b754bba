// Every message box the program shows, as data: caption, text, icon and buttons. The window of
// each platform only puts them on the screen.
#pragma once

#include <string>
#include <string_view>

namespace orbcat::form {

// The application title: the caption of the program's message boxes and the name the desktop
// shows for the program (the output file's name in capitals and one blank).
inline constexpr std::string_view kApplicationTitle = "ASTEROID.CAT ";

enum class BoxIcon { kNone, kError };
enum class BoxButtons { kOk, kOkCancel };

struct BoxMessage {
  std::string caption;
  std::string text;
  BoxIcon icon = BoxIcon::kNone;
  BoxButtons buttons = BoxButtons::kOk;
  friend bool operator==(const BoxMessage&, const BoxMessage&) = default;
};

// A second copy is refused with this box; either button ends it.
BoxMessage AlreadyActiveBox();

// A failed download: the run's message (the design's first line and the reason), no icon.
BoxMessage DownloadFailedBox(std::string_view message);

// The general error handler: the error's text with a full stop added unless it ends in "." or a
// character of lower code, an error icon, OK. The program keeps running.
BoxMessage GeneralErrorBox(std::string_view text);

}  // namespace orbcat::form
