// Addresses as they may be shown: a password never, everything else as it was given.
#include <gtest/gtest.h>

#include "download_result.h"

namespace orbcat {
namespace {

struct ShownCase {
  std::string given;
  std::string shown;
};

TEST(AddressForDisplay, HidesOnlyThePassword) {
  const ShownCase cases[] = {
      {"http://user:pass@host/x", "http://user:***@host/x"},
      {"https://user:pass@host:8443/pub/astorb.dat.gz", "https://user:***@host:8443/pub/astorb.dat.gz"},
      {"http://user:p%40ss@host", "http://user:***@host"},
      {"http://user:p@ss@host/x", "http://user:***@host/x"},  // a raw '@' in the password
      {"http://user:@host/x", "http://user:***@host/x"},
      {"http://user:pass@host?q=a@b", "http://user:***@host?q=a@b"},
      {"user:pass@host/x", "user:***@host/x"},  // no scheme: curl guesses http
      {"http://user@host/x", "http://user@host/x"},
      {"http://host:8080/x", "http://host:8080/x"},
      {"http://host/x@y:z", "http://host/x@y:z"},  // '@' in the path is not user information
      {"http://qor/public/astorb_9999.txt", "http://qor/public/astorb_9999.txt"},
      {"", ""},
  };
  for (const ShownCase& address : cases) EXPECT_EQ(AddressForDisplay(address.given), address.shown) << address.given;
}

TEST(HidePasswords, HidesThePasswordOfEveryAddressInAText) {
  const ShownCase cases[] = {
      {"could not reach http://a:b@h1/x or https://c:d@h2", "could not reach http://a:***@h1/x or https://c:***@h2"},
      {"proxy 'http://me:secret@proxy:3128' refused", "proxy 'http://me:***@proxy:3128' refused"},
      {"HTTP 404", "HTTP 404"},
      {"see http://host/x", "see http://host/x"},
  };
  for (const ShownCase& text : cases) EXPECT_EQ(HidePasswords(text.given), text.shown) << text.given;
}

}  // namespace
}  // namespace orbcat
