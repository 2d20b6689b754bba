/*
 * Reads input files and writes the output catalogue through the seam returned by Os(), turning
 * each failed call into a FileError. A ReplacementFile creates a new temporary file beside its
 * final path and takes bytes through Write, often batched by a BufferedWriter. Commit then syncs
 * the file, checks that the descriptor still names that path, closes it and renames it over the
 * final name. Until Commit succeeds, the destructor removes the temporary. RemoveLeftovers finds
 * temporaries that earlier runs left behind by matching the name pattern that CreateTemporaryFile
 * builds.
 */
#include "text_files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#ifdef __linux__
#include <fcntl.h>
#endif

#include "os_calls.h"
#include "run_error.h"

namespace orbcat {
namespace {

constexpr const char* kNotRegularReason = "not a regular file";
constexpr const char* kTemporarySuffix = ".part";
// Only an "already exists" failure leads to another name, up to this many tries.
constexpr int kNameAttempts = 16;

// Used where an error cannot be reported, such as destructors. Setting fd to -1 afterwards makes a
// second call do nothing.
void CloseQuietly(int& fd) noexcept {
  if (fd >= 0) Os().close(fd);
  fd = -1;
}

}  // namespace

InputFile::InputFile(const std::string& path) : fd_(Os().open_read(path.c_str())) {
  if (fd_ >= 0) return;
  // The error is read before StatPath makes its own calls, so the reported error belongs to the
  // open. The stat only adds a reason when the path exists but is not a regular file.
  const int error = LastOsError();
  const PathFacts facts = StatPath(path);
  throw FileError(error, path, facts.exists && !facts.regular ? kNotRegularReason : "");
}

InputFile::~InputFile() { CloseQuietly(fd_); }

// A read interrupted by a signal is retried, and any other failure throws. The count is returned
// as read gives it, so 0 means the end for ByteSource users.
std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const std::ptrdiff_t got = Os().read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = LastOsError();
    if (error != os_error::kInterrupted) throw FileError(error);
  }
}

void InputFile::Close() {
  // fd_ is cleared before close, so the destructor never closes the descriptor a second time, even
  // when close fails and throws.
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && Os().close(fd) != 0) throw FileError(LastOsError());
}

void RequireRegularFileOrNothing(const std::string& path) {
  const PathFacts facts = StatPath(path);
  if (facts.exists && !facts.regular) throw FileError(os_error::kAccessDenied, path, kNotRegularReason);
}

ReplacementFile::ReplacementFile(std::string final_path) : final_path_(std::move(final_path)) {
  // Example: replacing a file of mode 0640 creates the temporary with 0640 and then copies the
  // owner and mode. When nothing exists yet, the temporary asks for 0666.
  const PathFacts replaced = StatPath(final_path_);
  if (replaced.exists && !replaced.regular) throw FileError(os_error::kAccessDenied, final_path_, kNotRegularReason);
  if (replaced.read_only) throw FileError(os_error::kAccessDenied, final_path_, "read-only");
  // The 0777 mask keeps only the permission bits and drops setuid, setgid, sticky and file type
  // bits.
  CreateTemporaryFile(replaced.exists ? (replaced.mode & 0777U) : 0666U);
  if (replaced.exists) MatchOwnerAndMode(fd_, replaced);
}

// A name that cannot already exist is tried a few times: a clash means another file of that
// name is there, which is never opened, followed or removed.
void ReplacementFile::CreateTemporaryFile(unsigned mode) {
  // Each thread has one generator, seeded once from the random device mixed with the clock, so
  // threads share no state.
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[16];
    // Example: a draw whose low 32 bits are 0x2a gives ".0000002a", so "asteroid.cat" gets
    // "asteroid.cat.0000002a.part". The 16-byte buffer holds the dot, eight digits and the
    // terminator.
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random() & 0xffffffffU));
    temporary_path_ = final_path_ + suffix + kTemporarySuffix;
    fd_ = Os().create_new(temporary_path_.c_str(), mode);
    if (fd_ >= 0) return;
    // Any failure other than a name clash, such as a missing folder or no permission, stops the
    // attempts at once. After 16 clashes, the last clash error is thrown.
    if (LastOsError() != os_error::kAlreadyExists) break;
  }
  const int error = LastOsError();
  // The path is moved out so the thrown error still names the path that was tried.
  std::string tried = std::move(temporary_path_);
  temporary_path_.clear();  // nothing of ours to remove
  throw FileError(error, tried);
}

ReplacementFile::~ReplacementFile() {
  // After a successful Commit the file lives under the final name. An empty temporary path means
  // this object has no file to remove.
  if (committed_ || temporary_path_.empty()) return;
  CloseQuietly(fd_);
  Os().remove(temporary_path_.c_str());
}

// Example with final name "asteroid.cat": "asteroid.cat.0000002a.part" leaves ".0000002a", nine
// characters, so it matches. "asteroid.cat.part" leaves nothing and also matches.
// "asteroid.cat.backup.part" leaves ".backup" and does not match.
bool ReplacementFile::IsTemporaryNameFor(std::string_view entry, std::string_view final_name) {
  if (!entry.starts_with(final_name) || !entry.ends_with(kTemporarySuffix)) return false;
  entry.remove_prefix(final_name.size());
  entry.remove_suffix(std::string_view(kTemporarySuffix).size());
  if (entry.empty()) return true;  // "asteroid.cat.part", as earlier versions named it
  return entry.size() == 9 && entry[0] == '.' &&
         std::all_of(entry.begin() + 1, entry.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void ReplacementFile::RemoveLeftovers(const std::string& final_path) {
  const std::string folder = FolderOf(final_path);
  const std::string final_name = FileNameOf(final_path);
  for (const std::string& entry : FolderEntries(folder)) {
    if (!IsTemporaryNameFor(entry, final_name)) continue;
    std::string path = folder;
    path.append(1, kPathSeparator).append(entry);
    // The result of remove is ignored, so one entry that cannot be removed does not stop the
    // others.
    Os().remove(path.c_str());
  }
}

void ReplacementFile::Write(const char* data, std::size_t size) {
  // A write may take fewer bytes than asked, so the loop continues until every byte is written,
  // retrying interrupted writes.
  while (size > 0) {
    const std::ptrdiff_t written = Os().write(fd_, data, size);
    if (written < 0) {
      const int error = LastOsError();
      if (error == os_error::kInterrupted) continue;
      throw FileError(error);
    }
    if (written == 0) throw FileError(os_error::kDiskFull);  // a write that makes no progress: the disk is full
    data += written;
    size -= static_cast<std::size_t>(written);
    unsynced_bytes_ += static_cast<std::size_t>(written);
  }
  // Checked once per call against 8 MiB (8 << 20). One large Write can therefore pass the
  // threshold by far before writeback starts.
  if (unsynced_bytes_ >= kWritebackChunk) StartWriteback();
}

// Asks the kernel to start writing what is written so far, without waiting for it, so that the
// final flush to disk does not have to write the whole file at once.
void ReplacementFile::StartWriteback() noexcept {
  unsynced_bytes_ = 0;
#ifdef __linux__
  ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void ReplacementFile::Commit() {
  // Order matters. The data reaches disk before the rename, so the final name never shows a partly
  // written file, and the folder is synced last so the rename itself lasts.
  if (Os().sync(fd_) != 0) throw FileError(LastOsError());
  // Someone with write access to the folder may have put something else under the temporary
  // name meanwhile; it must not become the catalogue.
  if (Os().still_names(fd_, temporary_path_.c_str()) != 0) {
    throw FileError(LastOsError(), temporary_path_, "was replaced while it was being written");
  }
  const int fd = fd_;
  // Clearing fd_ first keeps the destructor from closing the descriptor again if close throws. The
  // destructor still removes the temporary, because committed_ is false.
  fd_ = -1;
  if (Os().close(fd) != 0) throw FileError(LastOsError());
  if (Os().rename(temporary_path_.c_str(), final_path_.c_str()) != 0) throw FileError(LastOsError());
  // This is set before SyncFolder, so if the folder sync throws, the destructor does not try to
  // remove a temporary name that the rename has already moved.
  committed_ = true;
  SyncFolder(FolderOf(final_path_));
}

BufferedWriter::BufferedWriter(ReplacementFile& file, std::size_t capacity)
    : file_(file), buffer_(new char[capacity]), capacity_(capacity) {}

void BufferedWriter::Append(const char* data, std::size_t size) {
  // Example with capacity 1 MiB and 1000 bytes used: a 2 MiB piece flushes the 1000 bytes, then
  // goes straight to the file. A 500-byte piece is copied into the buffer.
  if (capacity_ - used_ < size) Flush();
  if (size >= capacity_) {
    file_.Write(data, size);
    return;
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void BufferedWriter::Flush() {
  // With nothing buffered, Write's loop does not run and nothing is written.
  file_.Write(buffer_.get(), used_);
  used_ = 0;
}

}  // namespace orbcat
