#include "astorb_reader.h"

#include <algorithm>
#include <cstring>

namespace orbcat {
namespace {
constexpr char kCtrlZ = 26;
}

AstorbReader::AstorbReader(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(new char[std::max<std::size_t>(buffer_size, 16)]),
      capacity_(std::max<std::size_t>(buffer_size, 16)) {}

bool AstorbReader::Next(std::string_view& line) {
  while (!input_ended_) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available))) {
      begin_ += static_cast<std::size_t>(lf - start) + 1;
      return Emit(std::string_view(start, static_cast<std::size_t>(lf - start)), line);
    }
    if (source_ended_) {
      if (available == 0) return false;
      begin_ = end_;
      return Emit(std::string_view(start, available), line);
    }
    source_ended_ = !FillBuffer();
  }
  return false;
}

// Moves the unfinished line to the front, grows the buffer if that line fills it, and reads more.
bool AstorbReader::FillBuffer() {
  const std::size_t pending = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, pending);
    begin_ = 0;
    end_ = pending;
  }
  if (end_ == capacity_) {
    auto larger = std::make_unique<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  const std::size_t got = source_.Read(buffer_.get() + end_, capacity_ - end_);
  end_ += got;
  bytes_read_ += got;
  return got > 0;
}

bool AstorbReader::Emit(std::string_view raw, std::string_view& line) {
  const bool has_cr = std::memchr(raw.data(), '\r', raw.size()) != nullptr;
  const bool has_ctrl_z = std::memchr(raw.data(), kCtrlZ, raw.size()) != nullptr;
  if (!has_cr && !has_ctrl_z) {
    line = raw;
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
