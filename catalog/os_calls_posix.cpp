// The file calls on POSIX systems.
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os_calls.h"

namespace orbcat {
namespace {

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it means nothing for a
// regular file, which is all this accepts.
int OpenRead(const char* path) {
  // O_CLOEXEC keeps the descriptor out of any program this process starts.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    ::close(fd);
    // The close may change errno, so the error is saved first. A file that is not regular, or an
    // fstat failure that left `info` zeroed, reports EACCES instead.
    errno = S_ISREG(info.st_mode) ? error : EACCES;
    return -1;
  }
  return fd;
}

int CreateNew(const char* path, unsigned mode) {
  // O_EXCL fails with EEXIST when the name already exists, and O_NOFOLLOW refuses a symbolic link
  // as the last component, so nothing is written through an existing file or link. The process
  // umask still trims `mode`.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

std::ptrdiff_t Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
std::ptrdiff_t Write(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int Sync(int fd) { return ::fsync(fd); }

// Returns 0 only when `path` still names the open file. lstat does not follow links, so a link put
// in the file's place has its own inode and the check fails with EACCES.
int StillNames(int fd, const char* path) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd, &open_file) != 0 || ::lstat(path, &named) != 0) return -1;
  if (open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino) return 0;
  errno = EACCES;
  return -1;
}

int Close(int fd) { return ::close(fd); }
int Rename(const char* from, const char* to) { return std::rename(from, to); }
int Remove(const char* path) { return ::unlink(path); }
int CheckReplaceable(const char*) { return 0; }  // no open file keeps a rename from replacing it

// The order follows the declaration of OsCalls's members, as aggregate initialisation requires.
constexpr OsCalls kRealCalls{OpenRead, CreateNew, Read, Write, Sync, StillNames, Close, Rename, Remove, CheckReplaceable};

}  // namespace

int LastOsError() noexcept { return errno; }
void SetLastOsError(int code) noexcept { errno = code; }

const OsCalls& RealOsCalls() noexcept { return kRealCalls; }

PathFacts StatPath(const std::string& path) noexcept {
  PathFacts facts;
  struct stat info {};
  // A path that stat cannot reach, including a dangling link, leaves `facts` as
  // default-constructed.
  if (::stat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.regular = S_ISREG(info.st_mode);
  facts.size = static_cast<std::uint64_t>(info.st_size);
  // 07777 keeps the permission, set-id and sticky bits and drops the type: 0100644 becomes 0644.
  facts.mode = info.st_mode & 07777;
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
  return facts;
}

void MatchOwnerAndMode(int fd, const PathFacts& replaced) noexcept {
  // The owner first: changing it may clear set-id bits, which the mode then puts back.
  if (::fchown(fd, replaced.owner, replaced.group) != 0) {
    // A process that may not give the file away can still try to set only the group.
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), replaced.group);
  }
  ::fchmod(fd, static_cast<mode_t>(replaced.mode));
}

void SyncFolder(const std::string& folder) noexcept {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string folder = error ? std::filesystem::current_path().string() : exe.parent_path().string();
  // "/usr/bin" becomes "/usr/bin/"; a folder that already ends in the separator is left alone.
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

}  // namespace orbcat
