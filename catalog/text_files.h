// Sequential byte input and output over the OS seam, with failures raised as RunError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orbcat {

// Something bytes can be read from, in order. Read returns 0 only at the end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A file opened for reading; closes itself.
class InputFile final : public ByteSource {
 public:
  explicit InputFile(const std::string& path);  // throws RunError ("File not found", ...)
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close();  // throws on failure; the destructor closes quietly if this was not called

 private:
  int fd_ = -1;
};

// The output file written under a temporary name next to its final name and moved over it only
// once it is complete and on disk, so that a failure at any point leaves the old file as it was.
// The temporary file is created new under a name of its own ("asteroid.cat.1f3a9c07.part"), so
// that nothing planted under that name (a link to another file) is ever written through, and it
// takes the permission bits (and, where allowed, the owner) of the file it replaces.
class ReplacementFile {
 public:
  // Refuses (as "File access denied") to replace anything but a regular file, and an existing
  // file that is marked read-only.
  explicit ReplacementFile(std::string final_path);
  ~ReplacementFile();  // removes the temporary file unless Commit succeeded
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(const char* data, std::size_t size);
  void Commit();  // flush to disk, close, rename over the final name

  [[nodiscard]] const std::string& temporary_path() const noexcept { return temporary_path_; }

  // Whether a folder entry is a temporary file for `final_name` ("asteroid.cat"), as this class
  // or an older version of it names them.
  static bool IsTemporaryNameFor(std::string_view entry, std::string_view final_name);
  // Removes what killed runs left behind for `final_path`. Links are removed, never followed.
  // Only safe while no other run works in the folder (the folder lock).
  static void RemoveLeftovers(const std::string& final_path);

 private:
  static constexpr std::size_t kWritebackChunk = std::size_t{8} << 20;
  void CreateTemporaryFile(unsigned mode);
  void StartWriteback() noexcept;

  std::string final_path_;
  std::string temporary_path_;
  int fd_ = -1;
  bool committed_ = false;
  std::size_t unsynced_bytes_ = 0;
};

// Throws the error a file that is not a regular one gives ("File access denied"), naming it.
void RequireRegularFileOrNothing(const std::string& path);

// Buffers records so that the file sees few large writes.
class BufferedWriter {
 public:
  explicit BufferedWriter(ReplacementFile& file, std::size_t capacity = std::size_t{1} << 20);

  // Room for `size` bytes at the end of the buffer; write them there, then call Commit(size).
  char* Reserve(std::size_t size) {
    if (capacity_ - used_ < size) Flush();
    return buffer_.get() + used_;
  }
  void Commit(std::size_t size) { used_ += size; }
  // Copies bytes in; a piece at least as large as the buffer goes straight to the file.
  void Append(const char* data, std::size_t size);
  void Flush();

 private:
  ReplacementFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace orbcat
