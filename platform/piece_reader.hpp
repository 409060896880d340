#pragma once
// Reads a file in pieces without ever waiting longer than the caller allows, so a reader
// of a FIFO that has no writer yet can still notice Ctrl+C.
#include <chrono>
#include <cstddef>
#include <string>

namespace plat {

class PieceReader {
 public:
  explicit PieceReader(const std::string& path);
  ~PieceReader();
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  enum class Got { Data, Waiting, End, Error };
  // Appends at most `max` bytes to `out`. Waiting: nothing arrived within `wait` (a FIFO
  // whose writer is slow or not there yet); End: the file is read to its end (a FIFO's
  // writer closed it); Error: see error().
  Got read(std::string& out, size_t max, std::chrono::milliseconds wait);

 private:
  struct Impl;
  Impl* impl_ = nullptr;
  std::string error_;
};

}  // namespace plat
