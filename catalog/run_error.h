// The one exception type for expected failures: it carries the text the user sees and what
// kind of failure it is, which the window turns into a message box and the CLI into an exit code.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orbcat {

enum class ErrorKind {
  kInvalidInput,  // a range text that is not an integer, a bad setting
  kFile,          // a file could not be opened, read, written, closed or replaced
  kInterrupted,   // the user stopped the run
};

class RunError : public std::runtime_error {
 public:
  RunError(ErrorKind kind, const std::string& text, std::string diagnostic = {})
      : std::runtime_error(text), kind_(kind), diagnostic_(std::move(diagnostic)) {}
  [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }
  // Which file and why, for a log or the command line's standard error ("/data/asteroid.cat:
  // not a regular file"); the user's message box shows only what().
  [[nodiscard]] const std::string& diagnostic() const noexcept { return diagnostic_; }

 private:
  ErrorKind kind_;
  std::string diagnostic_;
};

// Error numbers of the input/output error table the user sees.
namespace io_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;
}  // namespace io_error

// "File not found", "Disk full", ..., or "I/O error N" for a number the table does not name.
std::string IoErrorText(int error_number);

// Maps a platform error code (errno on POSIX, the Windows error number on Windows) onto the
// error numbers of the table above, or returns 0 when the table has no row for it. On Windows
// 2, 3, 4 and 5 are the table's own numbers and 112 and 39 are "Disk full"; a sharing
// violation (32) has no row and shows as "I/O error 32".
int IoErrorNumberFromPlatform(int platform_error) noexcept;

// The table's text for a platform error code; a code the table has no row for shows as
// "I/O error N" with the platform's own number (EIO is "I/O error 5", not "File access denied").
std::string IoErrorTextFromPlatform(int platform_error);

// A RunError of kind kFile for a failed file operation with the given platform error code. The
// diagnostic names `path` and says why: `reason`, or the platform's words for the code.
RunError FileError(int platform_error, const std::string& path = {}, const std::string& reason = {});

// "'TEXT' is not a valid integer value"
RunError InvalidIntegerError(std::string_view text);

// The message text as the general error handler shows it: a full stop is added unless the text
// is empty or already ends in "." or in a character of lower code.
std::string WithFullStop(std::string_view text);

}  // namespace orbcat
