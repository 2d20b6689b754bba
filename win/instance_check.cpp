/*
 * Ends a second start: an existing window of the main form's class marks a running copy, unless a
 * debugger is attached.
 */
#include "instance_check.h"

#include <windows.h>

#include "desktop.h"
#include "main_form.h"
#include "message_boxes.h"

namespace orbcat::win {

bool MainFormWindowExists() {
  return FindWindowW(Wide(std::string(orbcat::form::kWindowClassName)).c_str(), nullptr) != nullptr;
}

bool ShouldRefuseStart(bool main_form_exists, bool debugger_attached) {
  return main_form_exists && !debugger_attached;
}

bool RefuseSecondStart() {
  // Both checks run on every start, since their results are passed as arguments before the
  // decision.
  if (!ShouldRefuseStart(MainFormWindowExists(), IsDebuggerPresent() != 0)) return false;
  ShowBox(nullptr, orbcat::form::AlreadyActiveBox());  // whichever button is pressed, the start ends
  return true;
}

}  // namespace orbcat::win
