// The few operating-system file calls the engine makes, behind a table of function pointers so
// that tests can make any one of them fail (disk full on the 3rd write, EIO on read, ...).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orbcat {

// The error code of the last failed call of the table below on this thread: errno on POSIX, the
// Windows error number (GetLastError's) on Windows. The engine reads it right after a call
// failed; a test's own table sets it with SetLastOsError.
int LastOsError() noexcept;
void SetLastOsError(int code) noexcept;

// The codes the engine itself tests for or raises, in the platform's own numbering.
namespace os_error {
#ifdef _WIN32
inline constexpr int kNotFound = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr int kAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr int kAlreadyExists = 80;    // ERROR_FILE_EXISTS
inline constexpr int kDiskFull = 112;        // ERROR_DISK_FULL
inline constexpr int kInterrupted = -1;      // Windows calls are not interrupted by signals
#else
inline constexpr int kNotFound = ENOENT;
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kAlreadyExists = EEXIST;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kInterrupted = EINTR;
#endif
}  // namespace os_error

// Each call returns -1 on failure and leaves the reason in LastOsError(), like its POSIX
// namesake leaves it in errno. Paths are the system's bytes on POSIX and UTF-8 on Windows.
struct OsCalls {
  // Opens a regular file for reading, following links. Anything else (a FIFO, a device, a
  // folder) fails at once with EACCES, without blocking and without reading from it.
  int (*open_read)(const char* path);
  // Creates a new file for writing with the given permission bits. Fails with EEXIST when
  // anything, a link included, already has that name: it never writes through a link.
  int (*create_new)(const char* path, unsigned mode);
  std::ptrdiff_t (*read)(int fd, void* buffer, std::size_t size);
  std::ptrdiff_t (*write)(int fd, const void* buffer, std::size_t size);
  int (*sync)(int fd);
  // 0 when `path` still names the file open as `fd` itself (not a link, not a replacement);
  // otherwise -1 with errno EACCES.
  int (*still_names)(int fd, const char* path);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);  // replaces `to` (a link itself, not its target)
  int (*remove)(const char* path);                  // removes a link itself, not its target
  // 0 when `path` names nothing or a file that this process may replace now. On Windows a
  // file that another program holds open without sharing it for deletion fails here (32), so
  // that a run stops before any work rather than at the final rename; on POSIX nothing holds a
  // name that way and this always succeeds.
  int (*check_replaceable)(const char* path);
};

// The table in use; the real calls unless a test has swapped in its own.
const OsCalls& Os() noexcept;
const OsCalls& RealOsCalls() noexcept;

// Swaps in another table for the lifetime of the object (tests only).
class ScopedOsCalls {
 public:
  explicit ScopedOsCalls(const OsCalls& calls) noexcept;
  ~ScopedOsCalls();
  ScopedOsCalls(const ScopedOsCalls&) = delete;
  ScopedOsCalls& operator=(const ScopedOsCalls&) = delete;

 private:
  const OsCalls* previous_;
};

// Facts about a path that need no open file; links are followed.
struct PathFacts {
  bool exists = false;      // something is there (a link to nothing counts as nothing)
  bool regular = false;     // a plain file, not a folder, FIFO, device or socket
  bool read_only = false;   // no write permission bit at all: the user marked it read-only
  std::uint64_t size = 0;
  unsigned mode = 0;        // permission bits
  unsigned owner = 0;       // user and group, where the platform has them
  unsigned group = 0;
};
PathFacts StatPath(const std::string& path) noexcept;

// Gives a new file the permission bits, and where the process may, the owner and group of the
// file it is going to replace. Best effort: what cannot be set is left as created.
void MatchOwnerAndMode(int fd, const PathFacts& replaced) noexcept;

// A path of the engine's interface as std::filesystem takes it, and back: on Windows the
// engine's strings are UTF-8, which std::filesystem would read in the ANSI code page.
std::filesystem::path FsPath(const std::string& path);
std::string FsString(const std::filesystem::path& path);

// The names of the entries of a folder (not "." and ".."); empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// The folder that holds `path` ("." for a bare file name), without a trailing separator.
std::string FolderOf(const std::string& path);

// The last part of a path: "asteroid.cat" for "/data/asteroid.cat".
std::string FileNameOf(const std::string& path);

// Flushes a folder's entry list to disk so that a rename inside it survives a power cut.
void SyncFolder(const std::string& folder) noexcept;

// The folder that holds the running executable, ending in the path separator.
std::string ExecutableFolder();

inline constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace orbcat
