#include "folder_lock.h"

#include <cerrno>

#include "run_error.h"
#include "run_texts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace orbcat {

#ifdef _WIN32
// An exclusively opened marker file that the system deletes when its handle closes, even when
// the process dies.
FolderLock::FolderLock(const std::string& folder) {
  const std::string marker = folder + "\\orbcat.lock";
  handle_ = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    handle_ = nullptr;
    if (GetLastError() == ERROR_SHARING_VIOLATION) throw RunError(ErrorKind::kFile, kFolderBusyText);
    throw FileError(GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES);
  }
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
