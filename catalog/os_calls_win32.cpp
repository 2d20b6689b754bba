// The file calls on Windows: UTF-8 paths become wide ones here and nowhere else, and failures
// leave the Windows error number (GetLastError's) for LastOsError.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "os_calls.h"
#include "win32_paths.h"

namespace orbcat {
namespace {

thread_local int g_last_error = 0;

int Fail(DWORD code) {
  g_last_error = static_cast<int>(code);
  return -1;
}

// A file handle travels through the int of the seam: Windows keeps handle values within 32 bits
// so that they can be passed between 32- and 64-bit processes, and sign-extends them back.
int FdOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

// The wide path for a call, or an empty one after recording why there is none.
std::wstring WidePathOrFail(const char* path) {
  std::wstring wide = win32::SeamPath(path);
  if (wide.empty()) g_last_error = ERROR_INVALID_NAME;
  return wide;
}

HANDLE Open(const char* path, const win32::CreateFileRequest& request) {
  const std::wstring wide = WidePathOrFail(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  HANDLE handle = CreateFileW(wide.c_str(), request.access, request.share, nullptr, request.disposition,
                              request.flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail(GetLastError());
  return handle;
}

// A regular file only: a folder fails to open at all (access denied), and a device (NUL, CON,
// COM1, a pipe) opens but is refused here before anything reads from it.
int OpenRead(const char* path) {
  HANDLE handle = Open(path, {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN});
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    CloseHandle(handle);
    return Fail(ERROR_ACCESS_DENIED);
  }
  return FdOf(handle);
}

// NTFS rights come from the folder; the permission bits of POSIX have no meaning here.
int CreateNew(const char* path, unsigned) {
  HANDLE handle = Open(path, win32::TemporaryFileRequest());
  if (handle == INVALID_HANDLE_VALUE) {
    if (g_last_error == ERROR_ALREADY_EXISTS) g_last_error = ERROR_FILE_EXISTS;
    return -1;
  }
  return FdOf(handle);
}

// ReadFile and WriteFile take a 32-bit count; a larger request is served in part, as POSIX
// read and write may do.
DWORD ChunkOf(std::size_t size) { return static_cast<DWORD>(size > 0x40000000U ? 0x40000000U : size); }

std::ptrdiff_t Read(int fd, void* buffer, std::size_t size) {
  DWORD got = 0;
  if (ReadFile(HandleOf(fd), buffer, ChunkOf(size), &got, nullptr)) return got;
  const DWORD code = GetLastError();
  return code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE ? 0 : Fail(code);
}

std::ptrdiff_t Write(int fd, const void* buffer, std::size_t size) {
  DWORD written = 0;
  if (WriteFile(HandleOf(fd), buffer, ChunkOf(size), &written, nullptr)) return written;
  return Fail(GetLastError());
}

int Sync(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : Fail(GetLastError()); }

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The name is looked at without following a link and without asking for any access to its
// content, so no sharing mode stands in the way.
int StillNames(int fd, const char* path) {
  HANDLE named = Open(path, {0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS});
  if (named == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION named_file{};
  const bool known = GetFileInformationByHandle(HandleOf(fd), &open_file) && GetFileInformationByHandle(named, &named_file);
  const DWORD code = GetLastError();
  CloseHandle(named);
  if (!known) return Fail(code);
  return SameFile(open_file, named_file) ? 0 : Fail(ERROR_ACCESS_DENIED);
}

int Close(int fd) { return CloseHandle(HandleOf(fd)) ? 0 : Fail(GetLastError()); }

int Rename(const char* from, const char* to) {
  const std::wstring wide_from = WidePathOrFail(from);
  const std::wstring wide_to = WidePathOrFail(to);
  if (wide_from.empty() || wide_to.empty()) return -1;
  return MoveFileExW(wide_from.c_str(), wide_to.c_str(), win32::ReplaceFlags()) ? 0 : Fail(GetLastError());
}

int Remove(const char* path) {
  const std::wstring wide = WidePathOrFail(path);
  if (wide.empty()) return -1;
  return DeleteFileW(wide.c_str()) ? 0 : Fail(GetLastError());
}

int CheckReplaceable(const char* path) {
  HANDLE handle = Open(path, win32::ReplaceCheckRequest());
  if (handle == INVALID_HANDLE_VALUE) return g_last_error == ERROR_FILE_NOT_FOUND ? 0 : -1;
  CloseHandle(handle);
  return 0;
}

constexpr OsCalls kRealCalls{OpenRead, CreateNew, Read, Write, Sync, StillNames, Close, Rename, Remove, CheckReplaceable};

}  // namespace

int LastOsError() noexcept { return g_last_error; }
void SetLastOsError(int code) noexcept { g_last_error = code; }

const OsCalls& RealOsCalls() noexcept { return kRealCalls; }

namespace win32 {

CreateFileRequest TemporaryFileRequest() {
  return {GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
}

CreateFileRequest ReplaceCheckRequest() {
  return {DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT};
}

unsigned long ReplaceFlags() { return MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; }

}  // namespace win32

// Links are followed, as stat does: the attributes of a reparse point are the link's own, so its
// target is opened for them.
PathFacts StatPath(const std::string& path) noexcept {
  PathFacts facts;
  const std::wstring wide = win32::SeamPath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return facts;
  DWORD attributes = data.dwFileAttributes;
  std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    HANDLE target = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return facts;  // a link to nothing
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(target, &info);
    CloseHandle(target);
    if (!known) return facts;
    attributes = info.dwFileAttributes;
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  facts.exists = true;
  facts.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  facts.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.size = size;
  facts.mode = facts.read_only ? 0444U : 0666U;
  return facts;
}

void MatchOwnerAndMode(int, const PathFacts&) noexcept {}  // NTFS rights are inherited from the folder

// NTFS journals its folder changes, and the rename is asked to write through.
void SyncFolder(const std::string&) noexcept {}

std::string ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return ".\\";
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      path.erase(path.find_last_of(L"\\/") + 1);
      return win32::Utf8FromWide(path);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace orbcat
