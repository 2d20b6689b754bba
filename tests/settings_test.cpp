// orbcat.ini: the defaults, what a good file changes, the README's example, the exact message
// for each way a file can be malformed, and what may stand at its path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "download_test_support.h"
#include "run_error.h"
#include "settings.h"

namespace orbcat {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// A plain copy of the five settings under test. The defaulted == compares them member by member,
// so one EXPECT_EQ checks them all and prints both sides.
struct Values {
  std::string publisher_url;
  std::string mirror_host;
  std::string link1;
  std::string link2;
  long stall_timeout_seconds;

  bool operator==(const Values&) const = default;
};

Values ValuesOf(const Settings& settings) {
  return {settings.publisher_url, settings.mirror_host, settings.link1, settings.link2,
          settings.stall_timeout_seconds};
}

// What a default-constructed Settings must hold, and what a file that sets nothing must leave.
const Values kDefaults{"https://ftp.lowell.edu/pub/elgb/astorb.dat.gz", "qor", "https://asteroid.lowell.edu/astorb/",
                       "http://qor/", 60};

TEST(SettingsDefaults, AreThePublisherTheMirrorAndOneMinute) {
  const Settings settings;
  EXPECT_EQ(ValuesOf(settings), kDefaults);
  EXPECT_EQ(settings.Sources().MirrorFirst9999Url(), "http://qor/public/astorb_9999.txt");
  EXPECT_EQ(settings.Sources().MirrorFullUrl(), "http://qor/public/astorb.txt");
  EXPECT_EQ(settings.MirrorStatusUrl(), "https://qor/astorbceck.asp");
}

struct GoodCase {
  const char* name;
  std::string text;
  Values expected;
};
void PrintTo(const GoodCase& param, std::ostream* out) { *out << param.name; }

// Starts from the defaults and applies one change. The captureless lambdas in the cases convert to
// this function pointer.
Values DefaultsWith(void (*change)(Values&)) {
  Values values = kDefaults;
  change(values);
  return values;
}

std::vector<GoodCase> GoodCases() {
  // The good cases show these rules. Section and key names are matched without regard to case, and
  // surrounding blanks, tabs and CR are dropped. A value may hold '='. A ';' or '#' after a blank
  // or tab starts a comment; elsewhere it stays in the value. stall_timeout_seconds is also
  // accepted under [sources].
  return {
      {"EmptyFile", "", kDefaults},
      {"OnlyCommentsAndBlankLines", "; a comment\n# another\n\n   \n", kDefaults},
      {"EmptySections", "[sources]\n[links]\n[download]\n", kDefaults},
      {"EveryKey",
       "[sources]\npublisher_url=https://example.org/astorb.dat.gz\nmirror_host=127.0.0.1:8080\n"
       "[links]\nlink1=https://example.org/about\nlink2=http://127.0.0.1:8080/\n"
       "[download]\nstall_timeout_seconds=5\n",
       {"https://example.org/astorb.dat.gz", "127.0.0.1:8080", "https://example.org/about", "http://127.0.0.1:8080/", 5}},
      {"MirrorHostOnlyKeepsTheRest", "[sources]\nmirror_host = mirror.example.org\n",
       DefaultsWith([](Values& v) { v.mirror_host = "mirror.example.org"; })},
      {"StallTimeoutUnderSources", "[sources]\nstall_timeout_seconds=3600\n",
       DefaultsWith([](Values& v) { v.stall_timeout_seconds = 3600; })},
      {"BlanksCarriageReturnsAndCaseAreTolerated", "\xEF\xBB\xBF [Sources] \r\n\tMirror_Host\t=  qor2  \r\n",
       DefaultsWith([](Values& v) { v.mirror_host = "qor2"; })},
      {"LastLineWithoutLineEnd", "[links]\nlink2=http://qor/home", DefaultsWith([](Values& v) { v.link2 = "http://qor/home"; })},
      {"CommentsAfterValuesAndHeaders",
       "[sources] ; where the file comes from\nmirror_host = qor2 ; the mirror\n"
       "[download]\t# timing\nstall_timeout_seconds = 5\t# seconds\n",
       DefaultsWith([](Values& v) {
         v.mirror_host = "qor2";
         v.stall_timeout_seconds = 5;
       })},
      {"HashAndSemicolonInsideAValueStay", "[links]\nlink1=https://h/a;b=1\nlink2 = http://qor/#top ; the top\n",
       DefaultsWith([](Values& v) {
         v.link1 = "https://h/a;b=1";
         v.link2 = "http://qor/#top";
       })},
      {"SameSectionTwiceWithDifferentKeys", "[sources]\nmirror_host=a\n[links]\n[sources]\npublisher_url=http://h/f\n",
       DefaultsWith([](Values& v) {
         // Opening [sources] a second time keeps mirror_host from the first time and adds
         // publisher_url.
         v.mirror_host = "a";
         v.publisher_url = "http://h/f";
       })},
      {"UrlMayHoldEqualsSigns", "[sources]\npublisher_url=http://h/get?file=astorb.dat\n",
       DefaultsWith([](Values& v) { v.publisher_url = "http://h/get?file=astorb.dat"; })},
      {"IPv6MirrorHost", "[sources]\nmirror_host=[::1]:8080\n", DefaultsWith([](Values& v) { v.mirror_host = "[::1]:8080"; })},
  };
}

class GoodSettingsTest : public ::testing::TestWithParam<GoodCase> {};

// ParseSettings takes the text and the name to use in messages. Each case must change exactly the
// keys it sets and leave the rest at their defaults.
TEST_P(GoodSettingsTest, OverridesOnlyTheKeysItHolds) {
  EXPECT_EQ(ValuesOf(ParseSettings(GetParam().text, "orbcat.ini")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodSettingsTest, ::testing::ValuesIn(GoodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
  const char* name;
  std::string text;
  std::string message;
};
void PrintTo(const MalformedCase& param, std::ostream* out) { *out << param.name; }

// Each value message is the file name, "line N:", the key and "'" + value, followed by one of
// these tails. That is why each tail starts by closing the quote.
const std::string kNotAUrl = "' is not an http or https address";
const std::string kNotAHost = "' is not a host name (a host with an optional port, like qor or 127.0.0.1:8080)";
const std::string kNotAPort = "' has a port that is not a whole number from 1 to 65535";
const std::string kNotSeconds = "' is not a whole number of seconds from 1 to 3600";

std::vector<MalformedCase> MalformedCases() {
  return {
      {"UnknownSection", "; settings\n[mirrors]\n", "orbcat.ini line 2: unknown section [mirrors]"},
      {"UnclosedSection", "[sources\n", "orbcat.ini line 1: malformed section header"},
      {"EmptySectionName", "[]\n", "orbcat.ini line 1: malformed section header"},
      {"UnknownKey", "[sources]\n\nmirror=qor\n", "orbcat.ini line 3: unknown key 'mirror' in [sources]"},
      {"KeyInTheWrongSection", "[links]\nmirror_host=qor\n", "orbcat.ini line 2: unknown key 'mirror_host' in [links]"},
      {"KeyBeforeAnySection", "mirror_host=qor\n", "orbcat.ini line 1: 'mirror_host' comes before any [section]"},
      {"LineWithoutEquals", "[sources]\nmirror_host qor\n", "orbcat.ini line 2: expected key = value"},
      {"FtpPublisherUrl", "[sources]\npublisher_url=ftp://ftp.lowell.edu/astorb.dat\n",
       "orbcat.ini line 2: publisher_url 'ftp://ftp.lowell.edu/astorb.dat" + kNotAUrl},
      {"EmptyPublisherUrl", "[sources]\npublisher_url=\n", "orbcat.ini line 2: publisher_url '" + kNotAUrl},
      {"UrlWithoutHost", "[links]\nlink1=https:///astorb\n", "orbcat.ini line 2: link1 'https:///astorb" + kNotAUrl},
      {"UrlWithBlank", "[links]\nlink2=http://qor/a b\n", "orbcat.ini line 2: link2 'http://qor/a b" + kNotAUrl},
      {"LinkThatRunsAProgram", "[links]\nlink1=calc.exe\n", "orbcat.ini line 2: link1 'calc.exe" + kNotAUrl},
      {"HostWithPath", "[sources]\nmirror_host=qor/public\n", "orbcat.ini line 2: mirror_host 'qor/public" + kNotAHost},
      {"HostWithBlank", "[sources]\nmirror_host=qor x\n", "orbcat.ini line 2: mirror_host 'qor x" + kNotAHost},
      {"HostWithUserPart", "[sources]\nmirror_host=qor@example.org\n",
       "orbcat.ini line 2: mirror_host 'qor@example.org" + kNotAHost},
      {"EmptyHost", "[sources]\nmirror_host=\n", "orbcat.ini line 2: mirror_host '" + kNotAHost},
      {"StallTimeoutNotANumber", "[download]\nstall_timeout_seconds=1m\n",
       "orbcat.ini line 2: stall_timeout_seconds '1m" + kNotSeconds},
      {"StallTimeoutZero", "[download]\nstall_timeout_seconds=0\n",
       "orbcat.ini line 2: stall_timeout_seconds '0" + kNotSeconds},
      {"StallTimeoutTooLong", "[download]\nstall_timeout_seconds=3601\n",
       "orbcat.ini line 2: stall_timeout_seconds '3601" + kNotSeconds},
      {"StallTimeoutNegative", "[download]\nstall_timeout_seconds=-5\n",
       "orbcat.ini line 2: stall_timeout_seconds '-5" + kNotSeconds},
      {"KeyTwiceInOneSection", "[sources]\nmirror_host=a\n; again\nmirror_host=b\n",
       "orbcat.ini line 4: mirror_host is already set on line 2"},
      {"StallTimeoutUnderBothSections", "[sources]\nstall_timeout_seconds=5\n[links]\n[download]\nstall_timeout_seconds=6\n",
       "orbcat.ini line 5: stall_timeout_seconds is already set on line 2"},
      {"KeyTwiceEvenWithABadSecondValue", "[links]\nLINK1=http://a/\nlink1=calc.exe\n",
       "orbcat.ini line 3: link1 is already set on line 2"},
      {"CommentWithoutABlankBeforeItIsPartOfTheHeader", "[sources];x\n", "orbcat.ini line 1: malformed section header"},
      {"CommentLeavesNoValue", "[sources]\nmirror_host = ; none\n", "orbcat.ini line 2: mirror_host '" + kNotAHost},
      {"CommentCutsTheKeyLine", "[sources]\nmirror_host ; = qor\n", "orbcat.ini line 2: expected key = value"},
      {"HostWithBadPort", "[sources]\nmirror_host = qor:99999 ; too big\n",
       "orbcat.ini line 2: mirror_host 'qor:99999" + kNotAPort},
  };
}

class MalformedSettingsTest : public ::testing::TestWithParam<MalformedCase> {};

// Every malformed file must throw RunError of kind kInvalidInput with the exact message. Returning
// normally counts as a failure.
TEST_P(MalformedSettingsTest, IsAnErrorNamingTheFileAndLine) {
  try {
    ParseSettings(GetParam().text, "orbcat.ini");
    ADD_FAILURE() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kInvalidInput);
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedSettingsTest, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// LoadSettings reads orbcat.ini from the given folder. In its messages, the file's full path
// stands before " line N", not the bare name.
TEST(LoadSettings, ReadsTheFileInTheFolderAndNamesItsPathInMessages) {
  const TempFolder folder;
  WriteFile(folder.file("orbcat.ini"), "[sources]\nmirror_host=mirror.example.org\n");
  EXPECT_EQ(LoadSettings(folder.folder()).mirror_host, "mirror.example.org");
  WriteFile(folder.file("orbcat.ini"), "[sources]\nmirror_host=bad host\n");
  try {
    LoadSettings(folder.folder());
    ADD_FAILURE() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(std::string(error.what()), folder.file("orbcat.ini") + " line 2: mirror_host 'bad host" + kNotAHost);
  }
}

struct HostCase {
  const char* host;
  std::string problem;  // empty: accepted
};
void PrintTo(const HostCase& param, std::ostream* out) { *out << "'" << param.host << "'"; }

// HostProblem returns the tail without the leading "' ". kNotAHost, for example, becomes text
// starting "is not a host name".
const std::string kHostProblem = kNotAHost.substr(2);
const std::string kPortProblem = kNotAPort.substr(2);

class HostProblemTest : public ::testing::TestWithParam<HostCase> {};

// A host that is accepted gives empty text.
TEST_P(HostProblemTest, TakesANameOrAddressWithAPortFrom1To65535) {
  EXPECT_EQ(HostProblem(GetParam().host), GetParam().problem);
}

// A port must be plain digits from 1 to 65535, so "qor:+80", "qor:0", "qor:65536" and an empty
// port are refused. Brackets are only for IPv6 addresses ("[qor]" is refused). A bare "::1", a '/'
// or an '@' is not a host.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostProblemTest,
    ::testing::Values(HostCase{"qor", ""}, HostCase{"qor:8080", ""}, HostCase{"127.0.0.1:8080", ""},
                      HostCase{"[::1]", ""}, HostCase{"[::1]:8080", ""}, HostCase{"host_name.example-1", ""},
                      HostCase{"qor:1", ""}, HostCase{"qor:65535", ""}, HostCase{"[2001:db8::10.0.0.1]:80", ""},
                      HostCase{"qor:", kPortProblem}, HostCase{"qor:99999", kPortProblem},
                      HostCase{"qor:65536", kPortProblem}, HostCase{"qor:0", kPortProblem},
                      HostCase{"qor:80a", kPortProblem}, HostCase{"qor:+80", kPortProblem},
                      HostCase{"qor:123456", kPortProblem}, HostCase{"[::1]:", kPortProblem},
                      HostCase{"[::1]:0", kPortProblem}, HostCase{"", kHostProblem}, HostCase{"[", kHostProblem},
                      HostCase{"[::1", kHostProblem}, HostCase{"[]", kHostProblem}, HostCase{"[qor]", kHostProblem},
                      HostCase{"[::1]8080", kHostProblem}, HostCase{"a:b:c", kHostProblem},
                      HostCase{"::1", kHostProblem}, HostCase{":8080", kHostProblem},
                      HostCase{"qor/public", kHostProblem}, HostCase{"qor@example.org", kHostProblem}));

// The examples users copy from, read from the files themselves so that they cannot drift apart
// from the parser: the one in README.md and the orbcat.ini.example shipped in the Windows zip.
std::string ReadmeIniExample() {
  const std::string readme = testing::ReadFile(std::string(ORBCAT_SOURCE_DIR) + "/README.md");
  // Takes the first ```ini block after the "### Settings: orbcat.ini" heading, up to the next ```.
  const std::size_t section = readme.find("### Settings: orbcat.ini");
  const std::size_t start = readme.find("```ini\n", section);
  const std::size_t end = readme.find("```", start + 7);
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  // 7 is the length of "```ini\n", so the text starts just after the fence line. An empty result
  // makes the test's first ASSERT fail.
  return readme.substr(start + 7, end - start - 7);
}

std::string WindowsIniExample() {
  return testing::ReadFile(std::string(ORBCAT_SOURCE_DIR) + "/packaging/windows/orbcat.ini.example");
}

// The zip ships its text files with CR LF line ends, for Notepad.
std::string WithCrLf(const std::string& text) {
  // Puts a CR before each LF, so "a\nb\n" becomes "a\r\nb\r\n".
  std::string converted;
  for (const char character : text) {
    if (character == '\n') converted += '\r';
    converted += character;
  }
  return converted;
}

struct ExampleCase {
  const char* name;
  std::string (*read)();
  const char* trailing_comment;  // a comment after a value, which must not become part of it
};

void PrintTo(const ExampleCase& example, std::ostream* out) { *out << example.name; }

class SettingsExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(SettingsExample, ParsesToTheDefaultsItSpellsOut) {
  const std::string example = GetParam().read();
  // The example must set mirror_host with blanks around '=' and must carry a comment after a
  // value, so the rule that a trailing comment is dropped gets exercised.
  ASSERT_NE(example.find("mirror_host = qor"), std::string::npos) << example;
  ASSERT_NE(example.find(GetParam().trailing_comment), std::string::npos) << "the example has a comment after a value";
  // Start from other values, so that each default must come from the example's own lines.
  const Settings others{"http://other/a", "other", "http://other/b", "http://other/c", 7};
  // The third argument is the starting Settings. The example must reach the defaults from it, both
  // as read and with CR LF line ends.
  EXPECT_EQ(ValuesOf(ParseSettings(example, "orbcat.ini", others)), kDefaults);
  EXPECT_EQ(ValuesOf(ParseSettings(WithCrLf(example), "orbcat.ini", others)), kDefaults);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsExample,
                         ::testing::Values(ExampleCase{"ReadmeMd", ReadmeIniExample, "; a host"},
                                           ExampleCase{"WindowsZip", WindowsIniExample, "; the mirror's home page"}),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

// A folder without orbcat.ini gives the defaults and no error.
TEST(LoadSettings, WithoutAFileGivesTheDefaults) {
  const TempFolder folder;
  EXPECT_EQ(ValuesOf(LoadSettings(folder.folder())), kDefaults);
}

#ifndef _WIN32  // symbolic links are a POSIX file system object here
// An orbcat.ini that is a symbolic link to a regular file is read through the link.
TEST(LoadSettings, FollowsALinkToAFile) {
  const TempFolder folder;
  WriteFile(folder.file("real.ini"), "[sources]\nmirror_host=linked\n");
  std::filesystem::create_symlink(folder.file("real.ini"), folder.file("orbcat.ini"));
  EXPECT_EQ(LoadSettings(folder.folder()).mirror_host, "linked");
}
#endif

// What may stand at the path instead of a file; each is refused before anything opens it, so a
// FIFO without a writer cannot make the program wait.
struct NotAFileCase {
  const char* name;
  // Makes the object that stands at the path. The link cases may also make a second object in the
  // folder.
  void (*make)(const std::string& path, const TempFolder& folder);
  std::string error;  // after "PATH: "
};
void PrintTo(const NotAFileCase& param, std::ostream* out) { *out << param.name; }

class SettingsPathTest : public ::testing::TestWithParam<NotAFileCase> {};

// Each case must throw RunError of kind kFile. Its message is the full path, ": " and the case's
// error text.
TEST_P(SettingsPathTest, IsAFileErrorNamingThePath) {
  const TempFolder folder;
  const std::string path = folder.file("orbcat.ini");
  GetParam().make(path, folder);
  try {
    LoadSettings(folder.folder());
    ADD_FAILURE() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kFile);
    EXPECT_EQ(std::string(error.what()), path + ": " + GetParam().error);
  }
}

#ifdef _WIN32
// FIFOs and links are POSIX file system objects; a folder is what Windows has of these.
INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(NotAFileCase{"Folder",
                                   [](const std::string& path, const testing::TempFolder&) {
                                     std::filesystem::create_directory(path);
                                   },
                                   "File access denied"}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// A FIFO, a folder, a link to a device and a link to a FIFO all give "File access denied". A link
// to nothing gives "File not found".
INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsPathTest,
    ::testing::Values(
        NotAFileCase{"Fifo", [](const std::string& path, const TempFolder&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                     "File access denied"},
        NotAFileCase{"Folder", [](const std::string& path, const TempFolder&) { std::filesystem::create_directory(path); },
                     "File access denied"},
        NotAFileCase{"LinkToADevice",
                     [](const std::string& path, const TempFolder&) { std::filesystem::create_symlink("/dev/null", path); },
                     "File access denied"},
        NotAFileCase{"LinkToAFifo",
                     [](const std::string& path, const TempFolder& folder) {
                       // The FIFO sits beside orbcat.ini and the link points to it, so the check
                       // must look at what the link reaches.
                       ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
                       std::filesystem::create_symlink(folder.file("pipe"), path);
                     },
                     "File access denied"},
        NotAFileCase{"DanglingLink",
                     [](const std::string& path, const TempFolder& folder) {
                       // gone.ini is never created, so the link leads nowhere.
                       std::filesystem::create_symlink(folder.file("gone.ini"), path);
                     },
                     "File not found"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace orbcat
