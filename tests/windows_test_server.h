// The download tests' Windows side under Wine: the loopback test server is the Linux Python
// one, which Wine starts as a Linux process. Such a process gets /dev/null as its standard input
// and output, so it hands its ports over in a file, and ends when that file is removed. The
// server's certificate is for "localhost" (WinHTTP under Wine refuses TLS to an IP address); the
// one in ORBCAT_TEST_CERT_DIR was put into the Wine prefix's root store by a ctest fixture
// (trust_certificate), and a server started without it makes one that nobody trusts.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

namespace orbcat::download_testing {

inline const std::string kCertificateHost = "localhost";
inline const std::string kOtherHost = "127.0.0.1";

inline void UnsetEnvironment(const char* name) {
  _putenv_s(name, "");
  SetEnvironmentVariableA(name, nullptr);
}

// Whether this runs under Wine, which reports some failures differently from Windows.
inline bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline std::wstring Wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

// A Windows path as the Linux side sees it ("C:\users\x" -> "/root/.wine/drive_c/users/x").
inline std::string UnixPath(const std::string& windows_path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) throw std::runtime_error("the download tests need Wine to start the Linux test server");
  char* unix_path = convert(Wide(windows_path).c_str());
  if (unix_path == nullptr) throw std::runtime_error("no Linux path for " + windows_path);
  std::string path = unix_path;
  HeapFree(GetProcessHeap(), 0, unix_path);
  return path;
}

// A Linux absolute path as a Windows program under Wine reaches it, through drive Z:.
inline std::wstring ThroughDriveZ(const std::string& linux_path) {
  std::wstring path = L"Z:" + Wide(linux_path);
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

struct ServerPorts {
  int http = 0;
  int https = 0;
};

// Starts the server on the content of `folder`; its certificate comes from the trusted one's
// folder when `trusted`, else it is made anew in `folder`.
inline ServerPorts StartServer(const std::string& python, const std::string& script, const std::string& folder,
                               const std::string& openssl, const std::string& ports_file, bool trusted) {
  const std::string unix_folder = UnixPath(folder);
  const char* trusted_folder = std::getenv("ORBCAT_TEST_CERT_DIR");
  if (trusted && trusted_folder == nullptr) throw std::runtime_error("ORBCAT_TEST_CERT_DIR is not set (run through ctest)");
  const std::string cert_folder = trusted ? std::string(trusted_folder) : unix_folder;
  std::wstring command = L"\"" + ThroughDriveZ(python) + L"\" " + Wide(script) + L" --content \"" + Wide(unix_folder) +
                         L"\" --cert-dir \"" + Wide(cert_folder) + L"\" --openssl " + Wide(openssl) +
                         L" --lifetime 300 --tls-host " + Wide(kCertificateHost) + L" --ports-file \"" +
                         Wide(UnixPath(ports_file)) + L"\"" + (trusted ? L" --reuse-certificate" : L"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    throw std::runtime_error("cannot start the test server: error " + std::to_string(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ServerPorts ports;
  for (int waited_ms = 0; waited_ms < 30000; waited_ms += 50) {
    std::ifstream in(ports_file);
    if (in) {
      std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (std::sscanf(line.c_str(), "ready http=%d https=%d", &ports.http, &ports.https) == 2) return ports;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the test server did not start");
}

inline void StopServer(const std::string& ports_file) {
  std::error_code ignored;
  std::filesystem::remove(ports_file, ignored);
}

// A loopback port that nothing listens on (bound, then released).
inline int RefusedPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::closesocket(socket);
  return ntohs(address.sin_port);
}

}  // namespace orbcat::download_testing
