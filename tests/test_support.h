// Shared helpers for every test: the scratch folder, file contents, and the generated astorb.dat.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "os_calls.h"
#include "text_files.h"

namespace orbcat::testing {

// The temporary file a run is writing for `final_name` ("asteroid.cat") in `folder`, with its
// folder; empty when there is none.
inline std::string TemporaryFileIn(const std::string& folder, const std::string& final_name) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (ReplacementFile::IsTemporaryNameFor(it->path().filename().string(), final_name)) return it->path().string();
  }
  return {};
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32  // no mkdtemp: a new folder under a random name, another name on a clash
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("orbcat-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a scratch folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "orbcat-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
#endif
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with its trailing separator, as the run expects it.
  [[nodiscard]] std::string folder() const { return path_.string() + kPathSeparator; }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

  // The names of every file in the folder, sorted.
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a fixture; a fixture that cannot be written fails the test instead of testing nothing.
inline void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  if (!out.write(content.data(), static_cast<std::streamsize>(content.size())).flush()) {
    throw std::runtime_error("cannot write the fixture " + path);
  }
}

// Two records exactly as the publisher prints them (267 characters each).
inline const std::string kCeresRecord =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 913.0 G?      0   0   0   0   0   0 56959 4750 "
    "19960427  80.477333  71.802404  80.659857 10.600303 0.07604100   2.76788714 19960414 2.3E-02  1.4E-04 "
    "19960416 2.7E-02 19960530 3.1E-02 20040111 3.1E-02 20040111";
inline const std::string kHertzsprungRecord =
    "  1693 Hertzsprung        E. Bowell       10.97  0.15 0.74  39.5 C       0   0   0   0   0   0 20972   25 "
    "19960427 322.276332 234.698906  70.393559 11.942428 0.27460300   2.79629204 19950513 9.0E-01  7.9E-03 "
    "19960416 1.2E+00 19960610 1.3E+00 20010812 9.0E-01 20010813";
inline const std::string kCeresCatalogLine =
    "      1) Ceres                                 1996 04 27.0  80.4773  2.767887 0.07604100  71.802404   "
    "80.659857  10.600303   3.34  0.12";

// `line` with `text` written over it from the 1-based column `first` on.
inline std::string WithColumns(std::string line, std::size_t first, std::string_view text) {
  return line.replace(first - 1, text.size(), text);
}

// The Ceres record with `text` written over it from 1-based column `column` on.
inline std::string CeresWith(std::size_t column, std::string_view text) {
  return WithColumns(kCeresRecord, column, text);
}

// Line `number` of the generated astorb.dat every test uses, without its line end: the two
// published records in turn (so that the text is not one line repeated), with `number` in the
// six-digit number field (it wraps at a million).
inline std::string NumberedRecord(int number) {
  const std::string digits = std::to_string(number % 1000000);
  const std::string& record = number % 2 == 1 ? kCeresRecord : kHertzsprungRecord;
  return WithColumns(record, 1, std::string(6 - digits.size(), ' ') + digits);
}

// Lines 1 to `count` of the generated astorb.dat, each ended by `line_end`.
inline std::string NumberedRecords(int count, std::string_view line_end = "\n") {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * (kCeresRecord.size() + line_end.size()));
  for (int number = 1; number <= count; ++number) text.append(NumberedRecord(number)).append(line_end);
  return text;
}

// The same lines written to `path` one after another, so that a file the size of the full
// published one (hundreds of MB) never sits in memory at once.
inline void WriteNumberedRecords(const std::string& path, int count, std::string_view line_end = "\n") {
  std::ofstream out(path, std::ios::binary);
  for (int number = 1; number <= count && out; ++number) out << NumberedRecord(number) << line_end;
  if (!out.flush()) throw std::runtime_error("cannot write the fixture " + path);
}

}  // namespace orbcat::testing
