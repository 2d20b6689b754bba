// Windows only: the conversions between the engine's UTF-8 paths and the wide strings of the
// Win32 calls, and the exact requests the file seam makes, so that tests can check what Wine
// cannot show (reparse points, path-length limits).
#pragma once

#include <string>
#include <string_view>

namespace orbcat::win32 {

// UTF-8 to UTF-16 and back. Invalid UTF-8 gives an empty string (the seam then fails with
// ERROR_INVALID_NAME rather than opening some other name); a lone surrogate in a Windows name
// comes back as U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// Paths from this length on are made absolute and given the "\\?\" prefix ("\\?\UNC\" for a
// share), which lifts the 260-character limit of the Win32 calls. Shorter ones are passed as
// they are, so that relative paths and forward slashes keep working the usual way.
inline constexpr std::size_t kLongPathThreshold = 248;
std::wstring SeamPath(const std::string& utf8_path);

// What a CreateFileW call of the seam asks for.
struct CreateFileRequest {
  unsigned long access;
  unsigned long share;
  unsigned long disposition;
  unsigned long flags;
};
// The temporary file: created new (never opened if anything has its name) and, should the name
// be a link or junction, the link itself is what exists, so nothing is written through one.
CreateFileRequest TemporaryFileRequest();
// The check that the catalogue can be replaced: delete access, as the final rename needs it.
CreateFileRequest ReplaceCheckRequest();
// MoveFileExW's flags for the final rename.
unsigned long ReplaceFlags();

}  // namespace orbcat::win32
