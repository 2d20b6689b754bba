// The table of file calls and the platform-neutral path helpers; the calls themselves are in
// os_calls_posix.cpp and os_calls_win32.cpp.
#include "os_calls.h"

#include <filesystem>

namespace orbcat {
namespace {
const OsCalls* g_active = nullptr;  // the real calls
}  // namespace

const OsCalls& Os() noexcept { return g_active != nullptr ? *g_active : RealOsCalls(); }

ScopedOsCalls::ScopedOsCalls(const OsCalls& calls) noexcept : previous_(g_active) { g_active = &calls; }
ScopedOsCalls::~ScopedOsCalls() { g_active = previous_; }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace orbcat
