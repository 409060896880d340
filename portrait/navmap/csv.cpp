#include "portrait/navmap/csv.hpp"

#include <algorithm>

namespace pelion {

CsvReader::CsvReader(std::string_view text) : text_(text) {
  // A byte-order mark would otherwise become part of the first header name.
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

namespace {

// Reads a quoted field starting after its opening quote; stops after the closing quote.
// Anything between the closing quote and the next separator is kept as written.
void read_quoted(std::string_view t, size_t& p, std::string& out) {
  for (;;) {
    const size_t q = t.find('"', p);
    if (q == std::string_view::npos) {   // unterminated: the rest of the text is the field
      out.append(t.substr(p));
      p = t.size();
      return;
    }
    out.append(t.substr(p, q - p));
    p = q + 1;
    if (p < t.size() && t[p] == '"') {
      out.push_back('"');
      ++p;
      continue;
    }
    return;
  }
}

void skip_line_end(std::string_view t, size_t& p) {
  if (p < t.size() && t[p] == '\r') ++p;
  if (p < t.size() && t[p] == '\n') ++p;
}

}  // namespace

std::optional<CsvRow> CsvReader::next() {
  for (;;) {
    const std::string_view t = text_;
    while (pos_ < t.size() && (t[pos_] == '\n' || t[pos_] == '\r')) ++pos_;   // blank lines
    if (pos_ >= t.size()) return std::nullopt;
    if (auto row = read_record()) return row;
    ++skipped_;
  }
}

std::optional<CsvRow> CsvReader::read_record() {
  const std::string_view t = text_;
  const size_t start = pos_;
  CsvRow row;
  bool over = false;
  std::string field;
  for (;;) {
    field.clear();
    if (pos_ < t.size() && t[pos_] == '"') {
      ++pos_;
      read_quoted(t, pos_, field);
    }
    const size_t end = std::min(t.find_first_of(",\r\n", pos_), t.size());
    field.append(t.substr(pos_, end - pos_));
    pos_ = end;
    // Past a bound the rest of the record is still read through, into nothing.
    over = over || row.size() >= MAX_CSV_FIELDS || pos_ - start > MAX_CSV_RECORD_BYTES;
    if (!over) row.push_back(field);
    if (pos_ < t.size() && t[pos_] == ',') {
      ++pos_;
      continue;
    }
    skip_line_end(t, pos_);
    if (over) return std::nullopt;
    return row;
  }
}

size_t CsvBoundaries::feed(std::string_view piece) { return scan(piece, false); }
size_t CsvBoundaries::feed_first(std::string_view piece) { return scan(piece, true); }

size_t CsvBoundaries::scan(std::string_view piece, bool stop_at_first) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (quoted_) {
      if (c == '"') {
        quoted_ = false;
        just_closed_ = true;
      }
      continue;
    }
    if (just_closed_) {
      just_closed_ = false;
      if (c == '"') {   // a doubled quote: still inside the field
        quoted_ = true;
        continue;
      }
    }
    if (c == '"' && field_start_) {
      quoted_ = true;
      field_start_ = false;
    } else if (c == ',') {
      field_start_ = true;
    } else if (c == '\n' || c == '\r') {
      field_start_ = true;
      last = i + 1;
      if (stop_at_first) return last;
    } else {
      field_start_ = false;
    }
  }
  return last;
}

CsvStreamReader::CsvStreamReader(std::istream& in, size_t block_bytes)
    : in_(in), block_(std::max<size_t>(block_bytes, 1)) {}

void CsvStreamReader::set_limits(uint64_t max_bytes, std::function<bool()> stop) {
  max_bytes_ = max_bytes;
  stop_ = std::move(stop);
}

bool CsvStreamReader::refill() {
  if (reader_) skipped_ += reader_->skipped();
  reader_.reset();
  while (!eof_) {
    if (stop_ && stop_()) {
      stopped_ = eof_ = true;
      return false;
    }
    // One byte past the limit shows a stream that goes on beyond it.
    const uint64_t room = max_bytes_ - read_;
    std::string block(room < block_ ? static_cast<size_t>(room) + 1 : block_, '\0');
    in_.read(block.data(), static_cast<std::streamsize>(block.size()));
    block.resize(static_cast<size_t>(in_.gcount()));
    read_ += block.size();
    if (read_ > max_bytes_) {
      over_ = eof_ = true;
      return false;
    }
    if (in_.bad()) error_ = true;
    if (!in_) eof_ = true;
    if (first_ && block.starts_with("\xEF\xBB\xBF")) block.erase(0, 3);
    first_ = false;
    if (skipping_) {   // drop the long record up to its end
      const size_t end = bounds_.feed_first(block);
      if (end == std::string::npos) continue;
      block.erase(0, end);
      skipping_ = false;
      ++skipped_;
    }
    const size_t cut = bounds_.feed(block);
    if (eof_) {
      text_ = std::move(carry_) + block;
      carry_.clear();
    } else if (cut == std::string::npos) {
      carry_ += block;
      if (carry_.size() > MAX_CSV_RECORD_BYTES) {
        carry_.clear();
        carry_.shrink_to_fit();
        skipping_ = true;
      }
      continue;
    } else {
      text_ = std::move(carry_) + block.substr(0, cut);
      carry_ = block.substr(cut);
    }
    reader_.emplace(text_);
    return true;
  }
  return false;
}

std::optional<CsvRow> CsvStreamReader::next() {
  for (;;) {
    if (reader_)
      if (auto row = reader_->next()) return row;
    if (!refill()) return std::nullopt;
  }
}

CsvHeader::CsvHeader(const CsvRow& names) : names_(names) {}

std::optional<size_t> CsvHeader::find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return i;
  return std::nullopt;
}

}  // namespace pelion
