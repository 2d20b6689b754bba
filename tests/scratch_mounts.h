// Real file-system conditions for end-to-end tests: a small tmpfs that fills up or turns
// read-only, and a file that cannot be removed. Mounting needs root (CI runs as root); the mounts
// live in a mount namespace of the test process's own, so none outlives the process, however it
// ends. Child processes started afterwards share the namespace and see the mounts.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "test_support.h"

namespace orbcat::testing {

// Empty when this process can mount; otherwise why it cannot, for the skip message.
inline const std::string& MountUnavailableReason() {
  static const std::string reason = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("cannot mount here (needs root): unshare: ") + std::strerror(errno);
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    return {};
  }();
  return reason;
}

// A scratch folder with a tmpfs of a given size ("350k", "2m") mounted on it for as long as it
// lives; unmounted before the folder is removed.
class TmpfsFolder : public TempFolder {
 public:
  explicit TmpfsFolder(const std::string& size) : size_(size), reason_(MountUnavailableReason()) {
    if (!reason_.empty()) return;
    if (::mount("orbcat-test", folder().c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      reason_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    }
  }
  ~TmpfsFolder() {
    if (reason_.empty()) ::umount2(folder().c_str(), MNT_DETACH);
  }
  TmpfsFolder(const TmpfsFolder&) = delete;
  TmpfsFolder& operator=(const TmpfsFolder&) = delete;

  [[nodiscard]] bool mounted() const { return reason_.empty(); }
  [[nodiscard]] const std::string& skip_reason() const { return reason_; }

  // Root writes through file modes, so a read-only folder has to be a read-only file system.
  bool Remount(bool read_only) const {
    unsigned long flags = MS_REMOUNT;
    if (read_only) flags |= MS_RDONLY;
    return ::mount("orbcat-test", folder().c_str(), "tmpfs", flags, ("size=" + size_).c_str()) == 0;
  }

 private:
  std::string size_;
  std::string reason_;
};

// Mounts a file over itself: it reads as before, but unlinking it or renaming onto it fails with
// EBUSY for as long as the mount lasts, even for root.
class PinnedFile {
 public:
  explicit PinnedFile(std::string path) : path_(std::move(path)) {
    pinned_ = ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~PinnedFile() {
    if (pinned_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  PinnedFile(const PinnedFile&) = delete;
  PinnedFile& operator=(const PinnedFile&) = delete;

  [[nodiscard]] bool pinned() const { return pinned_; }

 private:
  std::string path_;
  bool pinned_ = false;
};

}  // namespace orbcat::testing
