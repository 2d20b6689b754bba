// The two fixed-column text formats and the one conversion between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbcat {

// One asteroid.cat record: 136 characters of text followed by CR LF.
inline constexpr std::size_t kCatalogLineLength = 136;
inline constexpr std::size_t kCatalogRecordLength = kCatalogLineLength + 2;

// An astorb.dat line of at least this many characters holds every field the conversion takes.
inline constexpr std::size_t kCompleteAstorbLineLength = 179;

// Converts one astorb.dat line (without its line end) into one asteroid.cat line (without its
// line end) by cutting and joining columns. Writes at most kCatalogLineLength bytes to `out`
// and returns how many it wrote. Never fails: missing columns are simply shorter fields.
std::size_t ConvertAstorbLine(std::string_view line, char* out) noexcept;

std::string ConvertAstorbLine(std::string_view line);

}  // namespace orbcat
