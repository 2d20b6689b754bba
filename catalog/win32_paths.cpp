/*
 * Converts between UTF-8 and UTF-16 with the Win32 conversion calls, and builds the wide path that
 * the file seam hands to Windows, prefixing long paths.
 */
#include "win32_paths.h"

#include <windows.h>

namespace orbcat::win32 {

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  // The first call, with no buffer, only measures. MB_ERR_INVALID_CHARS makes invalid UTF-8 yield
  // 0, which returns an empty string.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring SeamPath(const std::string& utf8_path) {
  std::wstring wide = WideFromUtf8(utf8_path);
  // Example: a 300-character relative path becomes absolute and prefixed. A path shorter than 248
  // characters, or one already starting with "\\?\", is returned unchanged.
  if (wide.size() < kLongPathThreshold || wide.starts_with(L"\\\\?\\")) return wide;
  // GetFullPathNameW resolves "." and "..", the current folder and forward slashes, none of
  // which the prefixed form does.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // A result not smaller than the buffer means the buffer was too small, so the path is passed on
  // as it was.
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  // "\\server\share\f" becomes "\\?\UNC\server\share\f", with its two leading backslashes dropped.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace orbcat::win32
