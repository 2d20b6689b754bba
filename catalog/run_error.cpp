/*
 * Turns platform error numbers (errno, or Windows error codes) into a small table of I/O error
 * numbers with fixed texts, and builds the RunError values for file and integer failures.
 * FileError joins the two views: the table's short text becomes the message, and the path with the
 * system's own words becomes the diagnostic. A platform error outside the table keeps its own
 * number in a generic "I/O error" text.
 */
#include "run_error.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orbcat {

// An unknown number is shown as it is: 99 gives "I/O error 99".
std::string IoErrorText(int error_number) {
  switch (error_number) {
    case io_error::kFileNotFound: return "File not found";
    case io_error::kInvalidFilename: return "Invalid filename";
    case io_error::kTooManyOpenFiles: return "Too many open files";
    case io_error::kAccessDenied: return "File access denied";
    case io_error::kReadBeyondEnd: return "Read beyond end of file";
    case io_error::kDiskFull: return "Disk full";
    case io_error::kInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(error_number);
  }
}

#ifdef _WIN32
// Windows error numbers: the first five are the table's own numbers already.
int IoErrorNumberFromPlatform(int platform_error) noexcept {
  switch (platform_error) {
    case 2: return io_error::kFileNotFound;       // ERROR_FILE_NOT_FOUND
    case 3: return io_error::kInvalidFilename;    // ERROR_PATH_NOT_FOUND
    case 4: return io_error::kTooManyOpenFiles;   // ERROR_TOO_MANY_OPEN_FILES
    case 5: return io_error::kAccessDenied;       // ERROR_ACCESS_DENIED
    case 39:                                      // ERROR_HANDLE_DISK_FULL
    case 112: return io_error::kDiskFull;         // ERROR_DISK_FULL
    // 0 means no table entry; IoErrorTextFromPlatform then shows the platform's own number.
    default: return 0;
  }
}

namespace {
// The system's own words for a Windows error number, as UTF-8 without the trailing line break.
std::string PlatformWords(int platform_error) {
  wchar_t* words = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text and store its address in
  // `words`, hence the cast of &words; the buffer must be released with LocalFree.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(platform_error), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text;
  if (length > 0) {
    // The first call, with no output buffer, only measures the UTF-8 size; the second converts.
    // `length` excludes the terminator, so none is copied into `text`.
    const int size = WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  }
  if (words != nullptr) LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "Windows error " + std::to_string(platform_error) : text;
}
}  // namespace
#else
int IoErrorNumberFromPlatform(int platform_error) noexcept {
  switch (platform_error) {
    case ENOENT: return io_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return io_error::kInvalidFilename;
    case EMFILE:
    case ENFILE: return io_error::kTooManyOpenFiles;
    // EISDIR lands here, so opening a folder as a file reads as access denied.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return io_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io_error::kDiskFull;
    default: return 0;
  }
}

namespace {
std::string PlatformWords(int platform_error) { return std::strerror(platform_error); }
}  // namespace
#endif

std::string IoErrorTextFromPlatform(int platform_error) {
  const int error_number = IoErrorNumberFromPlatform(platform_error);
  if (error_number == 0) return "I/O error " + std::to_string(platform_error);
  return IoErrorText(error_number);
}

RunError FileError(int platform_error, const std::string& path, const std::string& reason) {
  std::string diagnostic;
  // Without a path the diagnostic stays empty. A given reason replaces the system's words, so
  // ENOENT on "a.dat" without one gives "a.dat: " and the strerror text.
  if (!path.empty()) diagnostic = path + ": " + (reason.empty() ? PlatformWords(platform_error) : reason);
  return RunError(ErrorKind::kFile, IoErrorTextFromPlatform(platform_error), std::move(diagnostic));
}

RunError InvalidIntegerError(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 32);
  // The reserve covers the 31 fixed characters: "12x" becomes "'12x' is not a valid integer
  // value".
  message.append(1, '\'').append(text).append("' is not a valid integer value");
  return RunError(ErrorKind::kInvalidInput, message);
}

std::string WithFullStop(std::string_view text) {
  std::string shown(text);
  // A stop is added only after a byte above '.': "Disk full" gains one, while "Done." and "(x)" do
  // not. UTF-8 bytes count as above, and an empty text stays empty.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

}  // namespace orbcat
