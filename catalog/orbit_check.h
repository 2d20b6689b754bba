// Whether downloaded content is an astorb.dat file, judged by its first line.
//
// A server that cannot deliver the file often answers 200 with something else: an error page,
// JSON, a ZIP or a file still packed in gzip. Such content must never replace a good
// astorb.dat, so the download keeps it only when its first line looks like an orbit record.
// Published records are 267 characters; copies with one character less or a few more
// exist, so 266 to 300 characters are accepted. The check reads the columns that every record
// fills with numbers (the number, H, G, the epoch and the six elements) and is tolerant where
// real data varies: a blank number (unnumbered objects), a sign in column 49 (negative G),
// column 148 filled (inclinations of 100 degrees and more), column 171 filled (10 AU and more),
// and a CR before the LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbcat {

inline constexpr std::size_t kShortestOrbitLine = 266;  // characters before the line end
inline constexpr std::size_t kLongestOrbitLine = 300;
// Enough bytes to hold the longest accepted line with CR LF; without a LF among this many
// bytes the first line is too long.
inline constexpr std::size_t kOrbitCheckBytes = kLongestOrbitLine + 2;

// Why content starting with `start` is not an orbit file, in words ("the file is empty",
// "not an orbit file (HTML page)"), or empty when it may be one. `start` is the content's
// beginning through its first LF, or its first kOrbitCheckBytes bytes when no LF comes that
// early, or all of it when it is shorter; bytes after the first LF are ignored.
std::string OrbitFileRejection(std::string_view start);

// Collects the beginning of content arriving in pieces, as OrbitFileRejection needs it,
// holding at most kOrbitCheckBytes bytes however large the content is.
class FirstLineCollector {
 public:
  void Feed(std::string_view bytes);
  // True once the first line ended or the limit was reached: the verdict can be given before
  // the end of the content.
  [[nodiscard]] bool Full() const;
  [[nodiscard]] std::string_view Start() const { return start_; }

 private:
  std::string start_;
};

}  // namespace orbcat
