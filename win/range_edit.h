// The edits of the range ("From" and "TO"): every typed character goes through the window's key
// handler, which may change it or drop it (the null character), and a paste is taken only when
// every character of the clipboard's text is one that typing could enter (a digit or ".");
// otherwise nothing is pasted.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace orbcat::win {

using KeyPressHandler = std::function<void(HWND sender, wchar_t& key)>;

// Subclasses `edit`; `key_press` must live as long as the edit does.
void SubclassRangeEdit(HWND edit, const KeyPressHandler* key_press);

// Whether a paste of `text` is taken: it is not empty and holds only digits and ".".
bool PasteTextPasses(std::wstring_view text);

}  // namespace orbcat::win
