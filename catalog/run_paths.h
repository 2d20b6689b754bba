// The two files of a run, as the operating system names them (bytes, never re-encoded).
#pragma once

#include <string>

namespace orbcat {

struct RunPaths {
  std::string astorb_dat;
  std::string asteroid_cat;
};

// The two paths in a folder given with its trailing separator.
inline RunPaths PathsInFolder(const std::string& folder) { return {folder + "astorb.dat", folder + "asteroid.cat"}; }

}  // namespace orbcat
