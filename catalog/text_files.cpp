#include "text_files.h"

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#endif

#include "os_calls.h"
#include "run_error.h"

namespace orbcat {
namespace {

void CloseQuietly(int& fd) noexcept {
  if (fd >= 0) Os().close(fd);
  fd = -1;
}

}  // namespace

InputFile::InputFile(const std::string& path) : fd_(Os().open_read(path.c_str())) {
  if (fd_ < 0) throw FileError(errno);
}

InputFile::~InputFile() { CloseQuietly(fd_); }

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const std::ptrdiff_t got = Os().read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileError(errno);
  }
}

void InputFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && Os().close(fd) != 0) throw FileError(errno);
}

std::string ReplacementFile::TemporaryPathFor(const std::string& final_path) { return final_path + ".part"; }

ReplacementFile::ReplacementFile(std::string final_path)
    : final_path_(std::move(final_path)), temporary_path_(TemporaryPathFor(final_path_)) {
  if (StatPath(final_path_).read_only) throw FileError(EACCES);
  fd_ = Os().create_write(temporary_path_.c_str());
  if (fd_ < 0) throw FileError(errno);
}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  CloseQuietly(fd_);
  Os().remove(temporary_path_.c_str());
}

void ReplacementFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const std::ptrdiff_t written = Os().write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno);
    }
    if (written == 0) throw FileError(ENOSPC);  // a write that makes no progress: the disk is full
    data += written;
    size -= static_cast<std::size_t>(written);
    unsynced_bytes_ += static_cast<std::size_t>(written);
  }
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
  if (Os().sync(fd_) != 0) throw FileError(errno);
  const int fd = fd_;
  fd_ = -1;
  if (Os().close(fd) != 0) throw FileError(errno);
  if (Os().rename(temporary_path_.c_str(), final_path_.c_str()) != 0) throw FileError(errno);
  committed_ = true;
  SyncFolder(FolderOf(final_path_));
}

BufferedWriter::BufferedWriter(ReplacementFile& file, std::size_t capacity)
    : file_(file), buffer_(new char[capacity]), capacity_(capacity) {}

void BufferedWriter::Append(const char* data, std::size_t size) {
  if (capacity_ - used_ < size) Flush();
  if (size >= capacity_) {
    file_.Write(data, size);
    return;
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void BufferedWriter::Flush() {
  file_.Write(buffer_.get(), used_);
  used_ = 0;
}

}  // namespace orbcat
