// astorb-gen COUNT [SEED]: writes COUNT realistic astorb.dat records to stdout.
//
// Every record has all columns of the published fixed layout (267 characters, LF line end):
// numbered objects first, then unnumbered ones, as in the real file. Rare shapes that the
// converter must handle show up in every large sample: six-digit numbers, semimajor axes of
// 10, 100 and 1000 AU and more (F13.7 beyond 1000), inclinations of 100 degrees and more that
// fill their first column, negative slope parameters with the sign in column 49.
//
// The output depends only on COUNT and SEED: a small own generator (splitmix64) and integer
// arithmetic only, so no library or floating-point behaviour can change a byte.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::size_t kRecordLength = 267;
constexpr std::size_t kLineLength = kRecordLength + 1;  // with its LF
constexpr std::size_t kRecordsPerChunk = 4096;          // about 1 MiB per write
constexpr std::uint64_t kHighestNumber = 999999;        // the number field holds six digits
// Numbers of a sample are spread up to at least this, so small samples hold six-digit numbers too.
constexpr std::uint64_t kLowestTopNumber = 750000;
constexpr std::string_view kEpoch = "20250501";         // one epoch per edition

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A value in [0, bound); the modulo bias is far below anything a benchmark can notice.
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) { return low + Below(high - low + 1); }
  // True with a probability of `per_million` / 1000000.
  bool Chance(std::uint64_t per_million) { return Below(1000000) < per_million; }

 private:
  std::uint64_t state_;
};

// Writes into one record by 1-based column, like the layout table reads.
class RecordWriter {
 public:
  explicit RecordWriter(char* record) : record_(record) {
    std::memset(record_, ' ', kRecordLength);
    record_[kRecordLength] = '\n';
  }

  void Text(std::size_t column, std::string_view text) { std::memcpy(record_ + column - 1, text.data(), text.size()); }

  // Right-justified decimal integer ending at column `last`.
  void Unsigned(std::size_t last, std::uint64_t value) {
    char* at = record_ + last;
    do {
      *--at = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }

  // Right-justified fixed-point value `scaled` / 10^decimals ending at column `last`.
  void Fixed(std::size_t last, std::uint64_t scaled, int decimals, bool negative = false) {
    char* at = record_ + last;
    for (int digit = 0; digit < decimals; ++digit) {
      *--at = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    }
    if (decimals > 0) *--at = '.';
    do {
      *--at = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled != 0);
    if (negative) *--at = '-';
  }

  // yyyymmdd starting at `column`.
  void Date(std::size_t column, std::uint64_t year, std::uint64_t month, std::uint64_t day) {
    Unsigned(column + 3, year);
    TwoDigits(column + 4, month);
    TwoDigits(column + 6, day);
  }

  // A value below 100 as two digits, with a leading zero, starting at `column`.
  void TwoDigits(std::size_t column, std::uint64_t value) {
    record_[column - 1] = static_cast<char>('0' + value / 10);
    record_[column] = static_cast<char>('0' + value % 10);
  }

 private:
  char* record_;
};

constexpr std::string_view kSyllables[] = {"ka", "ro", "mi", "te", "lu", "sa", "vo", "ne", "dri", "bel",
                                           "an", "tor", "is", "gen", "ya", "phe", "us", "li", "mar", "on"};
constexpr std::string_view kComputers[] = {"E. Bowell      ", "MPC            ", "L. H. Wasserman",
                                           "B. Skiff       ", "T. B. Spahr    "};
constexpr std::string_view kTaxonomies[] = {"C   ", "S   ", "G?  ", "M   ", "XC  ", "D   ", "P   "};

// A made-up proper name of two to four syllables, capitalised, at most 18 characters.
void WriteName(RecordWriter& record, SplitMix64& random) {
  char name[18];
  std::size_t length = 0;
  const std::uint64_t syllables = random.Between(2, 4);
  for (std::uint64_t i = 0; i < syllables; ++i) {
    const std::string_view syllable = kSyllables[random.Below(std::size(kSyllables))];
    std::memcpy(name + length, syllable.data(), syllable.size());
    length += syllable.size();
  }
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  record.Text(8, std::string_view(name, length));
}

// A provisional designation such as "2015 AB123": year, half-month letter, order letter, cycle.
void WriteDesignation(RecordWriter& record, SplitMix64& random) {
  constexpr std::string_view kHalfMonths = "ABCDEFGHJKLMNOPQRSTUVWXY";
  constexpr std::string_view kOrders = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
  record.Unsigned(11, random.Between(1980, 2024));
  record.Text(13, kHalfMonths.substr(random.Below(kHalfMonths.size()), 1));
  record.Text(14, kOrders.substr(random.Below(kOrders.size()), 1));
  const std::uint64_t cycle = random.Below(400);
  if (cycle == 0) return;
  char digits[4];
  const auto end = std::to_chars(digits, digits + sizeof digits, cycle).ptr;
  record.Text(15, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Columns 1-41: number, name or designation, orbit computer.
void WriteIdentity(RecordWriter& record, SplitMix64& random, std::uint64_t number) {
  if (number != 0) record.Unsigned(6, number);
  const std::uint64_t named_per_million = number == 0 ? 0 : number < 20000 ? 950000 : number < 200000 ? 300000 : 30000;
  if (random.Chance(named_per_million)) {
    WriteName(record, random);
  } else {
    WriteDesignation(record, random);
  }
  record.Text(27, kComputers[random.Below(std::size(kComputers))]);
}

// Columns 43-69: H with two, one or no decimals; G, sometimes negative; B-V and IRAS data.
void WritePhotometry(RecordWriter& record, SplitMix64& random, std::uint64_t number) {
  // Numbered objects are the brighter ones; the faintest are the newest discoveries.
  const std::uint64_t h_hundredths = number != 0 ? random.Between(300, 1800) : random.Between(1200, 2150);
  const std::uint64_t h_form = random.Below(100);
  if (h_form < 80) {
    record.Fixed(47, h_hundredths, 2);
  } else if (h_form < 95) {
    record.Fixed(47, h_hundredths / 10, 1);
  } else {
    record.Fixed(47, h_hundredths / 100, 0);
  }
  if (random.Chance(2000)) {
    record.Fixed(53, random.Between(1, 25), 2, true);  // "-0.12": the sign fills column 49
  } else {
    record.Fixed(53, random.Chance(900000) ? 15 : random.Between(0, 60), 2);
  }
  if (random.Chance(number != 0 && number < 5000 ? 300000 : 2000)) record.Fixed(58, random.Between(55, 95), 2);
  if (number != 0 && number < 3000 && random.Chance(600000)) {
    record.Fixed(64, random.Between(50, 9500), 1);  // IRAS diameter in km
    record.Text(66, kTaxonomies[random.Below(std::size(kTaxonomies))]);
  }
}

// Columns 71-105: six I4 codes, orbital arc in days and number of observations.
void WriteObservations(RecordWriter& record, SplitMix64& random, std::uint64_t number) {
  for (std::size_t code = 0; code < 6; ++code) {
    record.Unsigned(74 + 4 * code, random.Chance(900000) ? 0 : random.Below(1000));
  }
  const bool numbered = number != 0;
  record.Unsigned(100, numbered ? random.Between(1500, 80000) : random.Between(1, 9000));
  record.Unsigned(105, numbered ? random.Between(50, 9999) : random.Between(3, 400));
}

// Semimajor axis in 1e-8 AU: mostly the main belt, a share of distant objects up to 9999 AU.
std::uint64_t SemimajorAxis(SplitMix64& random) {
  constexpr std::uint64_t kAu = 100000000;
  const std::uint64_t kind = random.Below(1000000);
  if (kind < 500) return random.Between(1000 * kAu, 9999 * kAu);  // F13.7 beyond 1000 AU
  if (kind < 2500) return random.Between(100 * kAu, 999 * kAu);
  if (kind < 12500) return random.Between(10 * kAu, 99 * kAu);
  if (kind < 40000) return random.Between(kAu / 2, 17 * kAu / 10);  // near-Earth objects
  return random.Between(17 * kAu / 10, 55 * kAu / 10);
}

// Columns 107-181: epoch and the six osculating elements.
void WriteElements(RecordWriter& record, SplitMix64& random) {
  constexpr std::uint64_t kFullCircle = 360000000;  // micro-degrees
  record.Text(107, kEpoch);
  record.Fixed(125, random.Below(kFullCircle), 6);  // mean anomaly
  record.Fixed(136, random.Below(kFullCircle), 6);  // argument of perihelion
  record.Fixed(147, random.Below(kFullCircle), 6);  // longitude of the ascending node
  const bool retrograde = random.Chance(1000);      // 100 degrees and more fill column 148
  record.Fixed(157, retrograde ? random.Between(100000000, 179999999) : random.Below(40000000), 6);
  const bool eccentric = random.Chance(50000);  // comets and near-parabolic orbits
  record.Fixed(168, eccentric ? random.Below(99999999) : random.Below(35000000), 8);  // eccentricity
  const std::uint64_t axis = SemimajorAxis(random);
  if (axis >= 1000ULL * 100000000) {
    record.Fixed(181, axis / 10, 7);
  } else {
    record.Fixed(181, axis, 8);
  }
}

// An uncertainty such as "2.3E-02" ending at column `last`.
void WriteUncertainty(RecordWriter& record, SplitMix64& random, std::size_t last) {
  record.Fixed(last - 4, random.Between(10, 99), 1);
  const std::uint64_t exponent = random.Between(0, 8);  // 10^-5 to 10^+3
  record.Text(last - 3, exponent < 5 ? "E-0" : "E+0");
  record.Fixed(last, exponent < 5 ? 5 - exponent : exponent - 5, 0);
}

// Columns 183-267: date of the orbit computation, then four uncertainty/date pairs.
void WriteUncertainties(RecordWriter& record, SplitMix64& random) {
  const auto date = [&](std::size_t column) {
    record.Date(column, random.Between(1995, 2024), random.Between(1, 12), random.Between(1, 28));
  };
  date(183);
  WriteUncertainty(record, random, 198);  // current uncertainty
  WriteUncertainty(record, random, 207);  // its rate of change
  date(209);
  WriteUncertainty(record, random, 224);
  date(226);
  WriteUncertainty(record, random, 241);
  date(243);
  WriteUncertainty(record, random, 258);
  date(260);
}

void WriteRecord(char* line, SplitMix64& random, std::uint64_t number) {
  RecordWriter record(line);
  WriteIdentity(record, random, number);
  WritePhotometry(record, random, number);
  WriteObservations(record, random, number);
  WriteElements(record, random);
  WriteUncertainties(record, random);
}

bool ParseCount(const char* text, std::uint64_t& value) {
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
}

// Numbered objects take the first records, numbered in increasing order with the highest at
// least kLowestTopNumber, so that even small samples hold six-digit numbers.
class Numbering {
 public:
  explicit Numbering(std::uint64_t count)
      : numbered_(count / 2 + count / 50 < kHighestNumber ? count / 2 + count / 50 : kHighestNumber),
        top_(numbered_ > kLowestTopNumber ? numbered_ : kLowestTopNumber) {}

  // The number of record `index` (0-based), or 0 for an unnumbered object.
  [[nodiscard]] std::uint64_t NumberOf(std::uint64_t index) const {
    if (index >= numbered_) return 0;
    return index < 10 ? index + 1 : 1 + index * top_ / numbered_;
  }

 private:
  std::uint64_t numbered_;
  std::uint64_t top_;
};

int Generate(std::uint64_t count, std::uint64_t seed) {
  SplitMix64 random(seed);
  const Numbering numbering(count);
  std::vector<char> chunk(kRecordsPerChunk * kLineLength);
  for (std::uint64_t index = 0; index < count;) {
    std::size_t filled = 0;
    for (; filled < kRecordsPerChunk && index < count; ++filled, ++index) {
      WriteRecord(chunk.data() + filled * kLineLength, random, numbering.NumberOf(index));
    }
    if (std::fwrite(chunk.data(), kLineLength, filled, stdout) != filled) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "astorb-gen: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 0;
  std::uint64_t seed = 1;
  if (argc < 2 || argc > 3 || !ParseCount(argv[1], count) || (argc == 3 && !ParseCount(argv[2], seed))) {
    std::fprintf(stderr,
                 "usage: astorb-gen COUNT [SEED]\n"
                 "Writes COUNT astorb.dat records (267 characters, LF) to stdout; the same COUNT and\n"
                 "SEED (default 1) always give the same bytes.\n");
    return 1;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // LF line ends, not CR LF
#endif
  return Generate(count, seed);
}
