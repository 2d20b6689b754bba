// Helpers for the download tests: scratch folders, orbit text, and the loopback test server
// (tests/http_test_server.py) that each test process starts on first use and stops at exit.
#pragma once

#ifdef _WIN32
#include "windows_test_server.h"
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace orbcat::download_testing {

// The engine tests' scratch folder and file helpers serve here too.
using ScratchFolder = orbcat::testing::TempFolder;
using orbcat::testing::ReadFile;
using orbcat::testing::WriteFile;

// The two records the publisher shows as examples, 267 characters each, without line end.
inline const std::string kPublishedCeres =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 913.0 G?      0   0   0   0   0   0 56959 4750 "
    "19960427  80.477333  71.802404  80.659857 10.600303 0.07604100   2.76788714 19960414 2.3E-02  1.4E-04 "
    "19960416 2.7E-02 19960530 3.1E-02 20040111 3.1E-02 20040111";
inline const std::string kPublishedHertzsprung =
    "  1693 Hertzsprung        E. Bowell       10.97  0.15 0.74  39.5 C       0   0   0   0   0   0 20972   25 "
    "19960427 322.276332 234.698906  70.393559 11.942428 0.27460300   2.79629204 19950513 9.0E-01  7.9E-03 "
    "19960416 1.2E+00 19960610 1.3E+00 20010812 9.0E-01 20010813";

// `count` astorb.dat lines as the publisher writes them, numbered 1 to `count`, alternating the
// two published records so that the text is not one line repeated.
inline std::string OrbitText(int count) {
  const std::string* records[] = {&kPublishedCeres, &kPublishedHertzsprung};
  std::string text;
  for (int number = 1; number <= count; ++number) {
    std::string line = *records[number % 2];
    const std::string digits = std::to_string(number);
    line.replace(0, 6, std::string(6 - digits.size(), ' ') + digits);
    text += line + "\n";
  }
  return text;
}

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
  explicit HttpTestServer(bool trusted) : trusted_(trusted), full_text_(OrbitText(kFullFileLines)), first_text_(OrbitText(9999)) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY"}) {
      UnsetEnvironment(name);
    }
    WriteFile(files_.file("astorb.txt"), full_text_);
    WriteFile(files_.file("astorb_9999.txt"), first_text_);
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
    ::close(stdin_fd_);  // the server ends when its input closes
    for (int tries = 0; tries < 100; ++tries) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  void Start() {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> arguments = {ORBCAT_PYTHON, ORBCAT_TEST_SERVER_SCRIPT, "--content", files_.folder(),
                                          "--cert-dir", files_.folder(), "--openssl", ORBCAT_OPENSSL,
                                          "--lifetime", "300"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    stdin_fd_ = input[1];
    if (spawned != 0) throw std::runtime_error("cannot start the test server");
    ReadPorts(output[0]);
    ::close(output[0]);
  }

  // Waits (at most 30 s) for "ready http=PORT https=PORT".
  void ReadPorts(int fd) {
    std::string line;
    char byte = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 30000) != 1 || ::read(fd, &byte, 1) != 1) {
        throw std::runtime_error("the test server did not start: " + line);
      }
      line += byte;
    }
    if (std::sscanf(line.c_str(), "ready http=%d https=%d", &http_port_, &https_port_) != 2) {
      throw std::runtime_error("unexpected line from the test server: " + line);
    }
  }
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
#endif

  bool trusted_;  // Windows: the certificate is the one in the system's store
  ScratchFolder files_;
  std::string full_text_;
  std::string first_text_;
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
