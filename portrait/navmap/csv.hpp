#pragma once
// A CSV reader for the OurAirports files: comma separated, fields optionally quoted with
// '"', a doubled quote inside a quoted field stands for one quote, and quoted fields may
// hold commas and line breaks. Bytes pass through untouched, so UTF-8 names survive.
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelion {

using CsvRow = std::vector<std::string>;

// Bounds of one record. The real files' rows are a few hundred bytes of about twenty
// fields; a record beyond either bound is skipped whole, so a hostile file cannot turn one
// line into millions of strings.
inline constexpr size_t MAX_CSV_RECORD_BYTES = 64 * 1024;
inline constexpr size_t MAX_CSV_FIELDS = 256;

// Reads one record at a time from text held in memory.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);
  // The next record, or nothing at the end of the text. A record ends at an unquoted
  // line break (\n, \r\n or \r); blank lines give no record. Records over the bounds
  // above are skipped and counted.
  std::optional<CsvRow> next();
  size_t skipped() const { return skipped_; }

 private:
  std::optional<CsvRow> read_record();   // nothing for a record over the bounds
  std::string_view text_;
  size_t pos_ = 0;
  size_t skipped_ = 0;
};

// Follows record ends through text that arrives in pieces, by the same quoting rules as
// CsvReader, so a stream can be cut between records without reading it whole.
class CsvBoundaries {
 public:
  // Offset just past the last record end (an unquoted \n or \r) within piece, or npos
  // when the piece holds none.
  size_t feed(std::string_view piece);
  // Offset just past the first record end within piece, or npos when the piece holds none
  // (the whole piece is then taken in).
  size_t feed_first(std::string_view piece);
  // Whether the text so far ends inside a quoted field (an unfinished record).
  bool in_quotes() const { return quoted_; }

 private:
  size_t scan(std::string_view piece, bool stop_at_first);
  bool quoted_ = false;       // inside a quoted field
  bool just_closed_ = false;  // a quote just closed one: another quote reopens it
  bool field_start_ = true;
};

// Reads records from a stream a block at a time, so a large file never sits whole in
// memory: only the current block and one unfinished record (at most MAX_CSV_RECORD_BYTES;
// a longer one is skipped as it streams past) do.
class CsvStreamReader {
 public:
  explicit CsvStreamReader(std::istream& in, size_t block_bytes = 1 << 20);
  // Reading ends, as at the end of the stream, past max_bytes (a file that grows while it
  // is read) or when stop() says so between two blocks (the program is closing).
  void set_limits(uint64_t max_bytes, std::function<bool()> stop);
  std::optional<CsvRow> next();
  bool read_error() const { return error_; }
  bool over_limit() const { return over_; }
  bool stopped() const { return stopped_; }
  // Records skipped for their size or number of fields.
  size_t skipped() const { return skipped_ + (reader_ ? reader_->skipped() : 0); }

 private:
  bool refill();
  std::istream& in_;
  size_t block_;
  CsvBoundaries bounds_;
  std::string text_;     // whole records only
  std::string carry_;    // the start of a record the next block finishes
  std::optional<CsvReader> reader_;
  bool first_ = true, eof_ = false, error_ = false;
  bool skipping_ = false;   // inside a record too long to keep
  uint64_t max_bytes_ = UINT64_MAX, read_ = 0;
  std::function<bool()> stop_;
  bool over_ = false, stopped_ = false;
  size_t skipped_ = 0;      // skipped records of readers already finished
};

// Column positions found by header name.
class CsvHeader {
 public:
  explicit CsvHeader(const CsvRow& names);
  // Position of a named column, or nothing when the header lacks it.
  std::optional<size_t> find(std::string_view name) const;

 private:
  CsvRow names_;
};

}  // namespace pelion
