#pragma once
// A CSV reader for the OurAirports files: comma separated, fields optionally quoted with
// '"', a doubled quote inside a quoted field stands for one quote, and quoted fields may
// hold commas and line breaks. Bytes pass through untouched, so UTF-8 names survive.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelion {

using CsvRow = std::vector<std::string>;

// Reads one record at a time from text held in memory.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);
  // The next record, or nothing at the end of the text. A record ends at an unquoted
  // line break (\n, \r\n or \r); blank lines give no record.
  std::optional<CsvRow> next();

 private:
  std::string_view text_;
  size_t pos_ = 0;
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
