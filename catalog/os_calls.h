// The few operating-system file calls the engine makes, behind a table of function pointers so
// that tests can make any one of them fail (disk full on the 3rd write, EIO on read, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbcat {

// Each call returns -1 and sets errno on failure, like its POSIX namesake.
struct OsCalls {
  int (*open_read)(const char* path);
  int (*create_write)(const char* path);  // create or truncate, for writing
  std::ptrdiff_t (*read)(int fd, void* buffer, std::size_t size);
  std::ptrdiff_t (*write)(int fd, const void* buffer, std::size_t size);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);  // replaces `to` if it exists
  int (*remove)(const char* path);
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

// Facts about a path that need no open file.
struct PathFacts {
  bool exists = false;
  bool read_only = false;  // no write permission bit at all: the user marked it read-only
  std::uint64_t size = 0;
};
PathFacts StatPath(const std::string& path) noexcept;

// The folder that holds `path` ("." for a bare file name), without a trailing separator.
std::string FolderOf(const std::string& path);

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
