#include "run_error.h"

#include <cerrno>
#include <cstring>

namespace orbcat {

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

int IoErrorNumberFromPlatform(int platform_error) noexcept {
  switch (platform_error) {
    case ENOENT: return io_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return io_error::kInvalidFilename;
    case EMFILE:
    case ENFILE: return io_error::kTooManyOpenFiles;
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

std::string IoErrorTextFromPlatform(int platform_error) {
  const int error_number = IoErrorNumberFromPlatform(platform_error);
  if (error_number == 0) return "I/O error " + std::to_string(platform_error);
  return IoErrorText(error_number);
}

RunError FileError(int platform_error, const std::string& path, const std::string& reason) {
  std::string diagnostic;
  if (!path.empty()) diagnostic = path + ": " + (reason.empty() ? std::strerror(platform_error) : reason);
  return RunError(ErrorKind::kFile, IoErrorTextFromPlatform(platform_error), std::move(diagnostic));
}

RunError InvalidIntegerError(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 32);
  message.append(1, '\'').append(text).append("' is not a valid integer value");
  return RunError(ErrorKind::kInvalidInput, message);
}

std::string WithFullStop(std::string_view text) {
  std::string shown(text);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

}  // namespace orbcat
