// The single-instance guard: a running copy is recognised by its main window's class.
#pragma once

namespace orbcat::win {

// Whether a top-level window of the class "TMainForm" exists, whatever its title and whichever
// program owns it.
bool MainFormWindowExists();

// A second copy gives way to a running one, except under a debugger, where the check never
// refuses.
bool ShouldRefuseStart(bool main_form_exists, bool debugger_attached);

// Looks for a running copy and, if one is there and no debugger is attached, shows the "already
// active" box (OK and Cancel, no icon). True when this start must end at once.
bool RefuseSecondStart();

}  // namespace orbcat::win
