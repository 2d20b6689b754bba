// Keeps two runs from working in the same folder at once (the window's single-instance guard
// does not cover the command line, nor a window and a command line together).
#pragma once

#include <string>

namespace orbcat {

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);  // throws RunError kFolderBusyText if held
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace orbcat
