#include "os_calls.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orbcat {
namespace {

#ifdef _WIN32
int OpenRead(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int CreateWrite(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
std::ptrdiff_t Read(int fd, void* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
std::ptrdiff_t Write(int fd, const void* buffer, std::size_t size) {
  return _write(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int Sync(int fd) { return _commit(fd); }
int Close(int fd) { return _close(fd); }
int Rename(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}
int Remove(const char* path) { return _unlink(path); }
#else
int OpenRead(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }
int CreateWrite(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }
std::ptrdiff_t Read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
std::ptrdiff_t Write(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int Sync(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }
int Rename(const char* from, const char* to) { return std::rename(from, to); }
int Remove(const char* path) { return ::unlink(path); }
#endif

constexpr OsCalls kRealCalls{OpenRead, CreateWrite, Read, Write, Sync, Close, Rename, Remove};
const OsCalls* g_active = &kRealCalls;

}  // namespace

const OsCalls& Os() noexcept { return *g_active; }
const OsCalls& RealOsCalls() noexcept { return kRealCalls; }

ScopedOsCalls::ScopedOsCalls(const OsCalls& calls) noexcept : previous_(g_active) { g_active = &calls; }
ScopedOsCalls::~ScopedOsCalls() { g_active = previous_; }

PathFacts StatPath(const std::string& path) noexcept {
  PathFacts facts;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.size = static_cast<std::uint64_t>(info.st_size);
#ifdef _WIN32
  facts.read_only = (info.st_mode & _S_IWRITE) == 0;
#else
  facts.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
#endif
  return facts;
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

void SyncFolder([[maybe_unused]] const std::string& folder) noexcept {
#ifndef _WIN32  // NTFS journals renames itself; MoveFileEx was asked to write through
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#endif
}

std::string ExecutableFolder() {
  std::error_code error;
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  std::filesystem::path exe(std::string(buffer, length));
#else
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  std::string folder = error ? std::filesystem::current_path().string() : exe.parent_path().string();
  if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

}  // namespace orbcat
