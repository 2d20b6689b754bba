// Helpers for the download tests: the loopback test server (tests/http_test_server.py) that each
// test process starts on first use and stops at exit, and the addresses the tests fetch from.
#pragma once

#ifdef _WIN32
#include "windows_test_server.h"
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include "child_process.h"
#endif
#include "test_support.h"

namespace orbcat::download_testing {

inline constexpr int kFullFileLines = 10050;  // the mirror's full file: more than 9999 lines

#ifndef _WIN32
// The name the test server's certificate is for, and a name of the same server it is not for.
inline const std::string kCertificateHost = "127.0.0.1";
inline const std::string kOtherHost = "localhost";

inline void UnsetEnvironment(const char* name) { ::unsetenv(name); }

// A loopback port that nothing listens on (bound, then released).
inline int RefusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

#endif

// The test server, started once per test process. Proxy variables are cleared first so that
// loopback traffic goes straight to it.
class HttpTestServer {
 public:
  static HttpTestServer& Get() {
    static HttpTestServer server(true);
    return server;
  }
#ifdef _WIN32
  // On Windows the first server's certificate is trusted through the system's store for every
  // test; this second one's certificate is trusted nowhere.
  static HttpTestServer& Untrusted() {
    static HttpTestServer server(false);
    return server;
  }
#endif

  [[nodiscard]] std::string Url(const std::string& path) const { return "http://" + HostAndPort() + path; }
  [[nodiscard]] std::string SecureUrl(const std::string& path, const std::string& host = kCertificateHost) const {
    return "https://" + host + ":" + std::to_string(https_port_) + path;
  }
  [[nodiscard]] std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(http_port_); }
  [[nodiscard]] std::string CertificateFile() const { return files_.file("cert.pem"); }
  [[nodiscard]] const std::string& FullText() const { return full_text_; }
  [[nodiscard]] const std::string& First9999Text() const { return first_text_; }

 private:
  explicit HttpTestServer(bool trusted)
      : trusted_(trusted), full_text_(testing::NumberedRecords(kFullFileLines)),
        first_text_(testing::NumberedRecords(9999)) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY"}) {
      UnsetEnvironment(name);
    }
    testing::WriteFile(files_.file("astorb.txt"), full_text_);
    testing::WriteFile(files_.file("astorb_9999.txt"), first_text_);
    Start();
  }
#ifdef _WIN32
  ~HttpTestServer() { StopServer(files_.file("ports")); }
  void Start() {
    const ServerPorts ports = StartServer(
        ORBCAT_PYTHON, ORBCAT_TEST_SERVER_SCRIPT, files_.folder(), ORBCAT_OPENSSL, files_.file("ports"), trusted_);
    http_port_ = ports.http;
    https_port_ = ports.https;
  }
#else
  ~HttpTestServer() {
    server_->CloseInput();  // the server ends when its input closes
    server_->Wait(std::chrono::seconds(5));
  }

  // Starts the server and waits (at most 30 s) for "ready http=PORT https=PORT".
  void Start() {
    server_.emplace(ORBCAT_PYTHON,
                    std::vector<std::string>{ORBCAT_TEST_SERVER_SCRIPT, "--content", files_.folder(), "--cert-dir",
                                             files_.folder(), "--openssl", ORBCAT_OPENSSL, "--lifetime", "300"},
                    testing::ChildInput::kHeldPipe);
    const std::string line = server_->WaitForFirstLine(std::chrono::seconds(30));
    if (line.empty()) throw std::runtime_error("the test server did not start: " + server_->ErrorOutput());
    if (std::sscanf(line.c_str(), "ready http=%d https=%d", &http_port_, &https_port_) != 2) {
      throw std::runtime_error("unexpected line from the test server: " + line);
    }
  }
#endif

  [[maybe_unused]] bool trusted_;  // Windows: the certificate is the one in the system's store
  testing::TempFolder files_;
  std::string full_text_;
  std::string first_text_;
#ifndef _WIN32
  std::optional<testing::ChildProcess> server_;
#endif
  int http_port_ = 0;
  int https_port_ = 0;
};


// Where a test case fetches from; the address is made when the test runs, not when it is listed.
enum class Where { kHttp, kHttps, kRefusedPort, kUnresolvable, kNowhere };

inline std::string UrlFor(Where where, const std::string& path) {
  if (where != Where::kNowhere) HttpTestServer::Get();  // started, so proxy variables are cleared
  switch (where) {
    case Where::kHttp: return HttpTestServer::Get().Url(path);
#ifdef _WIN32
    case Where::kHttps: return HttpTestServer::Untrusted().SecureUrl(path);  // a self-signed stranger
#else
    case Where::kHttps: return HttpTestServer::Get().SecureUrl(path);
#endif
    case Where::kRefusedPort: return "http://127.0.0.1:" + std::to_string(RefusedPort()) + path;
    case Where::kUnresolvable: return "http://orbcat-mirror.invalid" + path;  // .invalid never resolves
    case Where::kNowhere: return {};
  }
  return {};
}

// "http://127.0.0.1:8080/x" -> "127.0.0.1:8080"
inline std::string HostAndPortOf(const std::string& url) {
  const std::size_t start = url.find("://") + 3;
  return url.substr(start, url.find('/', start) - start);
}

// `text` with "{address}" standing for the host and port of `url`.
inline std::string WithAddress(std::string text, const std::string& url) {
  const std::string placeholder = "{address}";
  if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
    text.replace(at, placeholder.size(), HostAndPortOf(url));
  }
  return text;
}

}  // namespace orbcat::download_testing
