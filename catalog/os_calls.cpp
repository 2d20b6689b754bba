// The table of file calls and the platform-neutral path helpers; the calls themselves are in
// os_calls_posix.cpp and os_calls_win32.cpp.
#include "os_calls.h"

#include <filesystem>

namespace orbcat {
namespace {
// Null makes Os() fall back to RealOsCalls(); each ScopedOsCalls restores the table active when it
// was made, so nested ones must end in reverse order.
const OsCalls* g_active = nullptr;  // the real calls
}  // namespace

const OsCalls& Os() noexcept { return g_active != nullptr ? *g_active : RealOsCalls(); }

ScopedOsCalls::ScopedOsCalls(const OsCalls& calls) noexcept : previous_(g_active) { g_active = &calls; }
ScopedOsCalls::~ScopedOsCalls() { g_active = previous_; }

#ifdef _WIN32
std::filesystem::path FsPath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
std::string FsString(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
#else
std::filesystem::path FsPath(const std::string& path) { return path; }
std::string FsString(const std::filesystem::path& path) { return path.string(); }
#endif

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Any error ends the listing quietly, keeping the names gathered so far.
  for (std::filesystem::directory_iterator it(FsPath(folder), error), end; !error && it != end; it.increment(error)) {
    names.push_back(FsString(it->path().filename()));
  }
  return names;
}

std::string FolderOf(const std::string& path) {
  std::string folder = FsString(FsPath(path).parent_path());
  // parent_path of a bare name such as "asteroid.cat" is empty, hence ".".
  return folder.empty() ? std::string(".") : folder;
}

std::string FileNameOf(const std::string& path) { return FsString(FsPath(path).filename()); }

}  // namespace orbcat
