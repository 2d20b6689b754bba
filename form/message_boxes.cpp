/*
 * Builds each message box the program shows as a value; the window only displays it.
 */
#include "message_boxes.h"

#include "run_error.h"

namespace orbcat::form {

BoxMessage AlreadyActiveBox() {
  // The first string is the caption and the second the text, in BoxMessage's field order.
  return {"Shuting down, program already active", "Application Already Active", BoxIcon::kNone, BoxButtons::kOkCancel};
}

BoxMessage DownloadFailedBox(std::string_view message) {
  // The run's message goes out unchanged, unlike GeneralErrorBox, which passes its text through
  // WithFullStop.
  return {std::string(kApplicationTitle), std::string(message), BoxIcon::kNone, BoxButtons::kOk};
}

BoxMessage GeneralErrorBox(std::string_view text) {
  return {std::string(kApplicationTitle), WithFullStop(text), BoxIcon::kError, BoxButtons::kOk};
}

}  // namespace orbcat::form
