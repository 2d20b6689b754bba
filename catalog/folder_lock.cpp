#include "folder_lock.h"

#include <cerrno>

#include "run_error.h"
#include "run_texts.h"

#ifdef _WIN32
#include <windows.h>

#include "win32_paths.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace orbcat {

#ifdef _WIN32
// An exclusively opened, hidden marker file that the system deletes when its handle closes, and
// the system closes every handle of a process that dies, however it dies.
FolderLock::FolderLock(const std::string& folder) {
  const std::string marker = folder + (folder.ends_with('\\') || folder.ends_with('/') ? "" : "\\") + "orbcat.lock";
  const std::wstring wide = win32::SeamPath(marker);
  if (wide.empty()) throw FileError(ERROR_INVALID_NAME, marker);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) throw RunError(ErrorKind::kFile, kFolderBusyText);
    throw FileError(static_cast<int>(code), marker);
  }
  handle_ = handle;
}
FolderLock::~FolderLock() {
  if (handle_ != nullptr) CloseHandle(handle_);
}
#else
// An advisory lock on the folder itself: it leaves no file behind and the kernel releases it
// when the process ends, however it ends.
FolderLock::FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) throw FileError(errno);
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw RunError(ErrorKind::kFile, kFolderBusyText);
    throw FileError(error);
  }
}
FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}
#endif

}  // namespace orbcat
