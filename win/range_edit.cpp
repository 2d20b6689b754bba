/*
 * Subclasses an edit control so that each typed character first goes through a caller-supplied
 * handler that may change it or drop it, and so that a paste is checked against the clipboard's
 * Unicode text before the edit sees it. SubclassRangeEdit stores the handler's pointer as the
 * subclass reference data. RangeEditProc reads that pointer back on every message. The subclass
 * removes itself when the edit is destroyed.
 */
#include "range_edit.h"

#include <commctrl.h>

#include <string>

#include "main_form.h"

namespace orbcat::win {
namespace {

constexpr UINT_PTR kSubclassId = 1;

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = characters;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

LRESULT CALLBACK RangeEditProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                               DWORD_PTR reference) {
  // This is the pointer given to SubclassRangeEdit, which is why the handler must outlive the
  // edit.
  const auto* key_press = reinterpret_cast<const KeyPressHandler*>(reference);
  switch (message) {
    case WM_CHAR: {
      auto key = static_cast<wchar_t>(wparam);
      (*key_press)(edit, key);
      if (key == L'\0') return 0;  // dropped: the edit never sees it
      // The key is forwarded as the handler left it, not as the original wparam, so a replaced
      // character is what the edit inserts.
      return DefSubclassProc(edit, message, key, lparam);
    }
    case WM_PASTE:
      // Returning 0 without calling DefSubclassProc cancels the paste, so a rejected clipboard
      // text inserts nothing at all.
      if (!PasteTextPasses(ClipboardText(edit))) {
        MessageBeep(MB_OK);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message the edit gets, so the subclass is removed before the
      // window is gone.
      RemoveWindowSubclass(edit, RangeEditProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wparam, lparam);
}

}  // namespace

void SubclassRangeEdit(HWND edit, const KeyPressHandler* key_press) {
  SetWindowSubclass(edit, RangeEditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(key_press));
}

bool PasteTextPasses(std::wstring_view text) {
  // An empty or unreadable clipboard counts as a failed paste and beeps.
  if (text.empty()) return false;
  for (const wchar_t character : text) {
    // A character passes only if the range filter returns it unchanged; backspace is refused
    // separately because it is not text to insert.
    if (character == orbcat::form::kBackspace || orbcat::form::FilterRangeKey(character) != character) return false;
  }
  return true;
}

}  // namespace orbcat::win
