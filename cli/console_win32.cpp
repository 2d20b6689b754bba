/*
 * Windows console support: UTF-16 arguments become UTF-8, ConsoleBuffer holds written bytes until
 * a flush, and the control handler sets the shared stop flag. For close, logoff and shutdown, the
 * handler waits on an event that RunFinished sets once the run is over.
 */
#include "console_win32.h"

#include "win32_paths.h"

namespace orbcat::cli::win32 {
namespace {

HANDLE RunFinishedEvent() {
  // The event is manual-reset and starts unsignalled; once set it stays set, so a later close does
  // not wait.
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// How many bytes at the end of `text` start a UTF-8 sequence that is not complete yet.
std::size_t IncompleteTail(const std::string& text) {
  // Looks back at most three bytes. For a text ending in E2 82, back 1 is a continuation byte and
  // back 2 is a three-byte lead; since 3 > 2, those 2 bytes wait. A complete E2 82 AC gives 0.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0U) != 0x80U) {  // a lead byte (or ASCII): is its sequence complete?
      const std::size_t length = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
      return length > back ? back : 0;
    }
  }
  return 0;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(orbcat::win32::Utf8FromWide(argv[i]));
  return arguments;
}

ConsoleBuffer::ConsoleBuffer(DWORD which_handle) : handle_(GetStdHandle(which_handle)) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console, so files and pipes get raw bytes.
  is_console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type character) {
  // No put area is ever set, so every character lands here or in xsputn, and nothing is written
  // before sync.
  if (!traits_type::eq_int_type(character, traits_type::eof())) pending_ += traits_type::to_char_type(character);
  return traits_type::not_eof(character);
}

std::streamsize ConsoleBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  return count;
}

int ConsoleBuffer::sync() {
  if (pending_.empty() || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  if (!is_console_) {
    WriteFile(handle_, pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr);
    pending_.clear();
    return 0;
  }
  const std::size_t complete = pending_.size() - IncompleteTail(pending_);
  // Bytes that are not UTF-8 show as U+FFFD rather than vanish.
  const int size = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(complete), nullptr, 0);
  // The size is zero when there is nothing complete to convert; the complete bytes are still
  // dropped below.
  if (size > 0) {
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(complete), wide.data(), size);
    WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }
  // Only the converted bytes are removed; the incomplete tail stays for the next flush.
  pending_.erase(0, complete);
  return 0;
}

std::atomic<bool>& StopFlag() {
  static std::atomic<bool> stop{false};
  return stop;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      StopFlag().store(true);
      // Returning TRUE keeps the default handler from ending the process; the run sees the flag at
      // its next check.
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      StopFlag().store(true);
      // The wait ends as soon as RunFinished sets the event, or else after kCloseGraceMs.
      WaitForSingleObject(RunFinishedEvent(), kCloseGraceMs);
      return TRUE;
    // FALSE leaves other events to the next handler.
    default: return FALSE;
  }
}

void RunFinished() { SetEvent(RunFinishedEvent()); }

}  // namespace orbcat::cli::win32
