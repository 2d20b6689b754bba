/*
 * GzipDetector holds back the first two bytes of a body and then sends everything either straight
 * to the next sink or through a GzipInflater it builds on the spot, replaying the held bytes
 * first. GzipInflater feeds zlib in pieces, passes each filled part of its output buffer on at
 * once, and restarts zlib when one gzip member ends and more input follows. Finish on either
 * checks that the data ended cleanly and then finishes the next sink.
 */
#include "gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "download_result.h"

namespace orbcat {
namespace {

// One 1 MiB buffer is reused by every inflate call.
constexpr std::size_t kInflateOutputSize = std::size_t{1} << 20;
constexpr int kGzipOnlyWindowBits = 16 + MAX_WBITS;  // gzip header and trailer, no zlib or raw

DownloadError CorruptGzip(const char* zlib_message) {
  return DownloadError(DownloadCause::kBadEncoding,
                       std::string("corrupt gzip data: ") + (zlib_message != nullptr ? zlib_message : "invalid data"));
}

bool StartsWithGzipMagic(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

}  // namespace

void GzipInflater::StreamDeleter::operator()(z_stream_s* stream) const noexcept {
  inflateEnd(stream);
  delete stream;
}

GzipInflater::GzipInflater(ByteSink& next) : next_(next), output_(kInflateOutputSize) {
  auto stream = std::make_unique<z_stream_s>();
  if (inflateInit2(stream.get(), kGzipOnlyWindowBits) != Z_OK) {
    throw DownloadError(DownloadCause::kOther, "not enough memory to inflate the gzip data");
  }
  // The stream moves into the deleter-owning pointer only after a successful init, so a failed
  // init is never passed to inflateEnd.
  stream_.reset(stream.release());
}

GzipInflater::~GzipInflater() = default;

void GzipInflater::Write(std::string_view bytes) {
  z_stream& stream = *stream_;
  while (!bytes.empty()) {
    // avail_in is a uInt, so a view longer than it can count goes in several pieces.
    const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(piece);
    bytes.remove_prefix(piece);
    for (;;) {
      // The reset waits until input is left over, so data ending exactly at a member boundary
      // leaves member_done_ true for Finish.
      if (member_done_) {
        if (stream.avail_in == 0) break;
        inflateReset(&stream);  // another member follows the one that ended
        member_done_ = false;
      }
      stream.next_out = reinterpret_cast<Bytef*>(output_.data());
      stream.avail_out = static_cast<uInt>(output_.size());
      const int result = inflate(&stream, Z_NO_FLUSH);
      const std::size_t produced = output_.size() - stream.avail_out;
      if (produced > 0) next_.Write({output_.data(), produced});
      if (result == Z_STREAM_END) {
        member_done_ = true;
        continue;
      }
      // Z_BUF_ERROR only means no progress was possible with the current buffers, not damaged
      // data.
      if (result != Z_OK && result != Z_BUF_ERROR) throw CorruptGzip(stream.msg);
      // Done with this input once it is used up and the output had room to spare.
      if (stream.avail_in == 0 && stream.avail_out != 0) break;
    }
  }
}

void GzipInflater::Finish() {
  // This also rejects an empty body, where no member ever ended.
  if (!member_done_) throw DownloadError(DownloadCause::kBadEncoding, "the gzip data ends early");
  next_.Finish();
}

void GzipDetector::Write(std::string_view bytes) {
  if (target_ == nullptr) {
    if (head_.size() + bytes.size() < 2) {
      head_.append(bytes);
      return;
    }
    // Decide on the first two bytes, then send what was held back ahead of the rest.
    const std::size_t taken = 2 - head_.size();
    head_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    Decide();
    target_->Write(head_);
    head_.clear();
  }
  if (!bytes.empty()) target_->Write(bytes);
}

void GzipDetector::Finish() {
  if (target_ == nullptr) {
    // Fewer than two bytes can never match the magic, so they pass through unchanged.
    Decide();
    if (!head_.empty()) target_->Write(head_);
  }
  target_->Finish();
}

void GzipDetector::Decide() {
  if (StartsWithGzipMagic(head_)) {
    inflater_.emplace(next_);
    target_ = &*inflater_;
    return;
  }
  // An empty body passes through even when gzip was announced.
  if (gzip_required_ && !head_.empty()) {
    throw DownloadError(DownloadCause::kBadEncoding,
                        "corrupt gzip data: the server announced gzip but sent something else");
  }
  target_ = &next_;
}

}  // namespace orbcat
