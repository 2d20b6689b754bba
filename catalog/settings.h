// The program's few settings: where the orbit file comes from, the two link addresses and the
// stall timeout. Built-in defaults, optionally overridden by orbcat.ini next to the executable,
// which the program reads and never writes:
//
//   ; comments start with ';' or '#'
//   [sources]
//   publisher_url = https://ftp.lowell.edu/pub/elgb/astorb.dat.gz
//   mirror_host = qor                  ; a host with an optional port: 127.0.0.1:8080, [::1]:8080
//   [links]
//   link1 = https://asteroid.lowell.edu/astorb/
//   link2 = http://qor/
//   [download]
//   stall_timeout_seconds = 60         ; 1 to 3600; also accepted under [sources]
//
// Section and key names are case-insensitive; values are taken as written, blanks around them
// trimmed. A comment fills a line of its own, or follows a value or a section header after at
// least one blank (space or tab): "mirror_host = qor ; the mirror" sets "qor". A ';' or '#'
// right after other text is part of it, so "link2 = http://qor/#top" keeps its '#'; no value
// may hold a blank, so a comment never cuts a value short. Absent keys keep their defaults; a
// setting given twice (the stall timeout under both sections too) is an error naming both
// lines, so that no line is silently overridden. Anything the parser does not understand is an
// error naming the file and the line, never silently ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "download.h"
#include "run_options.h"

namespace orbcat {

inline constexpr const char* kSettingsFileName = "orbcat.ini";
inline constexpr long kMaxStallTimeoutSeconds = 3600;

struct Settings {
  std::string publisher_url = "https://ftp.lowell.edu/pub/elgb/astorb.dat.gz";
  std::string mirror_host = "qor";
  std::string link1 = "https://asteroid.lowell.edu/astorb/";  // the publisher's description of the file
  std::string link2 = "http://qor/";                          // the mirror's home page
  long stall_timeout_seconds = kDefaultStallTimeoutSeconds;

  [[nodiscard]] SourceAddresses Sources() const { return {publisher_url, mirror_host}; }
  [[nodiscard]] std::string MirrorStatusUrl() const { return "https://" + mirror_host + "/astorbceck.asp"; }
  [[nodiscard]] DownloadOptions Download() const { return {stall_timeout_seconds, {}}; }
};

// `text` is the content of a settings file; `file_name` names it in messages ("orbcat.ini line
// 3: ..."). Throws RunError(kInvalidInput) on the first line it cannot accept.
Settings ParseSettings(std::string_view text, const std::string& file_name, Settings defaults = {});

// Reads orbcat.ini from `folder` (given with its trailing separator); the defaults when there is
// no such file. Throws RunError for a malformed file (kInvalidInput) or one that cannot be read
// (kFile, "PATH: File not found" for a link that leads nowhere, "PATH: File access denied" for
// a folder, a FIFO or a device, which is never opened).
Settings LoadSettings(const std::string& folder);

// Checks shared with the command line. Each gives the reason a value is refused, as words that
// follow the value ("'ftp://x' is not an http or https address"), or empty when it is fine.
// HostProblem takes a name or IPv4 address or a bracketed IPv6 address, with an optional port
// from 1 to 65535: qor, qor:8080, 127.0.0.1:8080, [::1], [::1]:8080.
std::string WebAddressProblem(std::string_view url);
std::string HostProblem(std::string_view host);
std::string StallTimeoutProblem(std::string_view seconds);

// The stall timeout text as a number; nullopt when StallTimeoutProblem would refuse it.
std::optional<long> ParseStallTimeout(std::string_view seconds);

}  // namespace orbcat
