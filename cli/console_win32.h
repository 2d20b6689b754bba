// orbcat-cli's console on Windows: UTF-16 arguments, text written as UTF-16 to a console and as
// UTF-8 bytes to a file or pipe, and Ctrl+C, Ctrl+Break and closing the console window turned
// into a stop request.
#pragma once

#include <windows.h>

#include <atomic>
#include <streambuf>
#include <string>
#include <vector>

namespace orbcat::cli::win32 {

// The arguments after the program name, as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// A stream buffer over a standard handle. On a console each flush converts the complete UTF-8
// sequences it holds and writes them with WriteConsoleW (an incomplete sequence waits for the
// next flush); elsewhere the bytes go out unchanged.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(DWORD which_handle);
  [[nodiscard]] bool is_console() const { return is_console_; }

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  HANDLE handle_;
  bool is_console_;
  std::string pending_;
};

// The stop flag the run reads, set by the console control handler below.
std::atomic<bool>& StopFlag();

// Installed with SetConsoleCtrlHandler. Ctrl+C, Ctrl+Break, closing the window, logging off and
// shutting down all ask the run to stop. For the last three Windows ends the process once the
// handler returns, so the handler waits (at most `kCloseGraceMs`) until RunFinished() says the
// run has removed its temporary files.
inline constexpr DWORD kCloseGraceMs = 4500;
BOOL WINAPI OnConsoleControl(DWORD event);
void RunFinished();

}  // namespace orbcat::cli::win32
