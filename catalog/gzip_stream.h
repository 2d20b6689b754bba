// Stages a downloaded body flows through on its way to disk: gzip detection and streaming
// inflation, so that astorb.dat is written as plain text while it arrives, in one pass.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;  // zlib's stream state, kept out of this header

namespace orbcat {

// Takes bytes in order. Write and Finish throw DownloadError when the data is unusable
// (kBadEncoding for damaged gzip, kNotOrbitFile, ...) or cannot be stored (kLocalFile).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Finish() = 0;  // the stream ended here
};

// Inflates gzip data as it arrives and passes the plain bytes on. Several gzip members back to
// back (as `cat a.gz b.gz` makes) inflate into one stream, as gzip -d does. Corrupt data, bytes
// after the last member that do not start another one, and a stream that ends inside a member
// are errors.
class GzipInflater final : public ByteSink {
 public:
  explicit GzipInflater(ByteSink& next);
  ~GzipInflater() override;
  GzipInflater(const GzipInflater&) = delete;
  GzipInflater& operator=(const GzipInflater&) = delete;

  void Write(std::string_view bytes) override;
  void Finish() override;

 private:
  struct StreamDeleter {
    void operator()(z_stream_s* stream) const noexcept;
  };
  ByteSink& next_;
  std::unique_ptr<z_stream_s, StreamDeleter> stream_;
  std::vector<char> output_;
  bool member_done_ = false;
};

// Looks at the first two bytes: the gzip magic (1f 8b) sends the stream through a GzipInflater,
// anything else passes through unchanged. With `gzip_required` (the server announced
// Content-Encoding gzip), a non-empty body without the magic is an error.
class GzipDetector final : public ByteSink {
 public:
  GzipDetector(ByteSink& next, bool gzip_required) : next_(next), gzip_required_(gzip_required) {}

  void Write(std::string_view bytes) override;
  void Finish() override;

 private:
  void Decide();

  ByteSink& next_;
  bool gzip_required_;
  std::string head_;  // the first bytes, held until there are two of them
  std::optional<GzipInflater> inflater_;
  ByteSink* target_ = nullptr;  // chosen once the head is known
};

}  // namespace orbcat
