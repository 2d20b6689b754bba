// The file calls on Windows. Not built or tested on the Linux build machine yet.
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "os_calls.h"

namespace orbcat {
namespace {

int OpenRead(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int CreateNew(const char* path, unsigned) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
std::ptrdiff_t Read(int fd, void* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
std::ptrdiff_t Write(int fd, const void* buffer, std::size_t size) {
  return _write(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int Sync(int fd) { return _commit(fd); }
int StillNames(int, const char*) { return 0; }
int Close(int fd) { return _close(fd); }
int Rename(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}
int Remove(const char* path) { return _unlink(path); }

constexpr OsCalls kRealCalls{OpenRead, CreateNew, Read, Write, Sync, StillNames, Close, Rename, Remove};

}  // namespace

const OsCalls& RealOsCalls() noexcept { return kRealCalls; }

PathFacts StatPath(const std::string& path) noexcept {
  PathFacts facts;
  struct _stat64 info {};
  if (_stat64(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.regular = (info.st_mode & _S_IFREG) != 0;
  facts.size = static_cast<std::uint64_t>(info.st_size);
  facts.read_only = (info.st_mode & _S_IWRITE) == 0;
  return facts;
}

void MatchOwnerAndMode(int, const PathFacts&) noexcept {}  // NTFS rights are inherited from the folder

void SyncFolder(const std::string&) noexcept {}  // NTFS journals renames; MoveFileEx writes through

std::string ExecutableFolder() {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  std::string folder(buffer, length);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder;
}

}  // namespace orbcat
