#include "astorb_reader.h"

#include <algorithm>
#include <cstring>

namespace orbcat {
namespace {
constexpr char kCtrlZ = 26;
}

AstorbReader::AstorbReader(ByteSource& source, std::size_t buffer_size, std::size_t keep)
    : source_(source), buffer_(new char[std::max<std::size_t>(buffer_size, 16)]),
      capacity_(std::max<std::size_t>(buffer_size, 16)), keep_(std::max<std::size_t>(keep, 1)) {}

bool AstorbReader::Next(std::string_view& line) {
  while (!input_ended_) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available))) {
      const std::size_t length = static_cast<std::size_t>(lf - start);
      if (begin_ + length >= plain_until_) plain_until_ = FindSpecialByte(begin_);
      const bool plain = begin_ + length < plain_until_;
      begin_ += length + 1;
      if (plain) {
        line = std::string_view(start, length);
        return true;
      }
      return Emit(std::string_view(start, length), line);
    }
    if (source_ended_) {
      if (available == 0) return false;
      begin_ = end_;
      return Emit(std::string_view(start, available), line);
    }
    if (begin_ == 0 && end_ == capacity_) return ReadLongLine(line);
    source_ended_ = !FillBuffer();
  }
  return false;
}

// The buffer is full and holds no line end: keep what the line's cleaned text starts with and
// read on, a buffer at a time, to its line end.
bool AstorbReader::ReadLongLine(std::string_view& line) {
  cleaned_.clear();
  text_ended_ = false;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - start) : available;
    KeepCleaned(start, length);
    if (lf != nullptr) {
      begin_ += length + 1;
      break;
    }
    begin_ = end_ = 0;
    const std::size_t got = source_.Read(buffer_.get(), capacity_);
    end_ = got;
    bytes_read_ += got;
    if (got == 0) {
      source_ended_ = true;
      break;
    }
  }
  plain_until_ = 0;
  if (text_ended_ && cleaned_.empty()) {
    input_ended_ = true;  // Ctrl+Z at the start of the line ends the input
    return false;
  }
  line = cleaned_;
  return true;
}

// Adds bytes of a long line to its kept text: CRs dropped, nothing after a Ctrl+Z, nothing past
// `keep` characters.
void AstorbReader::KeepCleaned(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size && !text_ended_ && cleaned_.size() < keep_; ++i) {
    if (bytes[i] == kCtrlZ) {
      text_ended_ = true;
    } else if (bytes[i] != '\r') {
      cleaned_ += bytes[i];
    }
  }
}

// Moves the unfinished line to the front and reads more behind it.
bool AstorbReader::FillBuffer() {
  const std::size_t pending = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, pending);
    begin_ = 0;
    end_ = pending;
  }
  plain_until_ = 0;
  const std::size_t got = source_.Read(buffer_.get() + end_, capacity_ - end_);
  end_ += got;
  bytes_read_ += got;
  return got > 0;
}

// The position of the first CR or Ctrl+Z at or after `from` in the buffer, or past its end:
// one scan per buffer instead of two per line, for files that hold neither.
std::size_t AstorbReader::FindSpecialByte(std::size_t from) const noexcept {
  const char* start = buffer_.get() + from;
  const std::size_t size = end_ - from;
  const auto* cr = static_cast<const char*>(std::memchr(start, '\r', size));
  const std::size_t before_cr = cr != nullptr ? static_cast<std::size_t>(cr - start) : size;
  const auto* ctrl_z = static_cast<const char*>(std::memchr(start, kCtrlZ, before_cr));
  const char* first = ctrl_z != nullptr ? ctrl_z : cr;
  return first != nullptr ? static_cast<std::size_t>(first - buffer_.get()) : end_ + 1;
}

bool AstorbReader::Emit(std::string_view raw, std::string_view& line) {
  const auto* cr = static_cast<const char*>(std::memchr(raw.data(), '\r', raw.size()));
  const bool has_ctrl_z = std::memchr(raw.data(), kCtrlZ, raw.size()) != nullptr;
  if (!has_ctrl_z && (cr == nullptr || cr == &raw.back())) {
    line = cr == nullptr ? raw : raw.substr(0, raw.size() - 1);  // a plain line, or ended by CR LF
    return true;
  }
  // Every CR goes: the one before LF belongs to the line end, any other is dropped.
  cleaned_.clear();
  for (const char byte : raw) {
    if (byte == kCtrlZ) break;
    if (byte != '\r') cleaned_ += byte;
  }
  if (has_ctrl_z && cleaned_.empty()) {
    input_ended_ = true;  // Ctrl+Z at the start of the line ends the input
    return false;
  }
  line = cleaned_;
  return true;
}

}  // namespace orbcat
