#include "platform/piece_reader.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plat {

#ifdef _WIN32

// No FIFOs to wait for: a plain stream.
struct PieceReader::Impl {
  std::ifstream in;
};

PieceReader::PieceReader(const std::string& path) : impl_(new Impl) {
  impl_->in.open(path, std::ios::binary);
  if (!impl_->in) error_ = std::strerror(errno);
}

PieceReader::~PieceReader() { delete impl_; }

PieceReader::Got PieceReader::read(std::string& out, size_t max, std::chrono::milliseconds) {
  if (!ok()) return Got::Error;
  const size_t had = out.size();
  out.resize(had + max);
  impl_->in.read(out.data() + had, static_cast<std::streamsize>(max));
  const auto n = static_cast<size_t>(impl_->in.gcount());
  out.resize(had + n);
  if (n > 0) return Got::Data;
  if (impl_->in.eof()) return Got::End;
  error_ = "read failed";
  return Got::Error;
}

#else

struct PieceReader::Impl {
  int fd = -1;
};

PieceReader::PieceReader(const std::string& path) : impl_(new Impl) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, deaf to everything.
  impl_->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (impl_->fd < 0) error_ = std::strerror(errno);
}

PieceReader::~PieceReader() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  delete impl_;
}

PieceReader::Got PieceReader::read(std::string& out, size_t max, std::chrono::milliseconds wait) {
  if (!ok()) return Got::Error;
  // A FIFO that never had a writer neither reports data nor a hang-up: poll times out.
  pollfd p{impl_->fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
  if (ready == 0) return Got::Waiting;
  if (ready < 0) {
    if (errno == EINTR) return Got::Waiting;
    error_ = std::strerror(errno);
    return Got::Error;
  }
  const size_t had = out.size();
  out.resize(had + max);
  const ssize_t n = ::read(impl_->fd, out.data() + had, max);
  out.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
  if (n > 0) return Got::Data;
  if (n == 0) return Got::End;
  if (errno == EAGAIN || errno == EINTR) return Got::Waiting;
  error_ = std::strerror(errno);
  return Got::Error;
}

#endif

}  // namespace plat
