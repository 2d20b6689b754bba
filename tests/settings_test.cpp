// orbcat.ini: the defaults, what a good file changes, and the exact message for each way a
// file can be malformed.
#include <gtest/gtest.h>

#include "download_test_support.h"
#include "run_error.h"
#include "settings.h"

namespace orbcat {
namespace {

using download_testing::ScratchFolder;
using download_testing::WriteFile;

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

Values DefaultsWith(void (*change)(Values&)) {
  Values values = kDefaults;
  change(values);
  return values;
}

std::vector<GoodCase> GoodCases() {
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
      {"LaterValueWins", "[sources]\nmirror_host=a\nmirror_host=b\n", DefaultsWith([](Values& v) { v.mirror_host = "b"; })},
      {"UrlMayHoldEqualsSigns", "[sources]\npublisher_url=http://h/get?file=astorb.dat\n",
       DefaultsWith([](Values& v) { v.publisher_url = "http://h/get?file=astorb.dat"; })},
      {"IPv6MirrorHost", "[sources]\nmirror_host=[::1]:8080\n", DefaultsWith([](Values& v) { v.mirror_host = "[::1]:8080"; })},
  };
}

class GoodSettingsTest : public ::testing::TestWithParam<GoodCase> {};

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

const std::string kNotAUrl = "' is not an http or https address";
const std::string kNotAHost = "' is not a host name (a host with an optional port, like qor or 127.0.0.1:8080)";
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
  };
}

class MalformedSettingsTest : public ::testing::TestWithParam<MalformedCase> {};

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

TEST(LoadSettings, WithoutAFileGivesTheDefaults) {
  const ScratchFolder folder;
  EXPECT_EQ(ValuesOf(LoadSettings(folder.folder())), kDefaults);
}

TEST(LoadSettings, ReadsTheFileInTheFolderAndNamesItsPathInMessages) {
  const ScratchFolder folder;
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

}  // namespace
}  // namespace orbcat
