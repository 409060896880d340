#include "platform/atomic_file.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>

#ifdef _WIN32
#include "platform/monitors/win32_text.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace plat {

namespace {

// The folder part of a UTF-8 path, with its separator ("" for a bare name).
std::string folder_of(const std::string& path) {
#ifdef _WIN32
  const size_t cut = path.find_last_of("/\\:");
#else
  const size_t cut = path.find_last_of('/');
#endif
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string name_of(const std::string& path) { return path.substr(folder_of(path).size()); }

// A name no other writer picks: the process, a counter and a random part.
std::string unique_suffix(unsigned long pid) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937_64 rng{
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s = "." + std::to_string(pid) + "-" + std::to_string(counter++) + "-";
  uint64_t r = rng();
  for (int i = 0; i < 8; ++i, r /= 36) s.push_back(digits[r % 36]);
  return s + ".tmp";
}

constexpr int NAME_TRIES = 64;

}  // namespace

void AtomicFile::fail(const std::string& what, int code) {
  if (!error_.empty()) return;
  error_ = what;
  if (code != 0) error_ += ": " + std::system_category().message(code);
}

#ifdef _WIN32

namespace {
HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }
}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  const std::wstring wpath = win32::widen(path_);
  if (path_.empty() || wpath.empty()) {
    fail("cannot write an empty or malformed file name", 0);
    return;
  }
  const DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    fail("cannot write " + path_ + ": it is a folder", 0);
    return;
  }
  const std::string base = folder_of(path_) + "." + name_of(path_);
  for (int i = 0; i < NAME_TRIES; ++i) {
    tmp_ = base + unique_suffix(GetCurrentProcessId());
    // CREATE_NEW fails on any existing name, a link included.
    HANDLE h = CreateFileW(win32::widen(tmp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = h;
      return;
    }
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
      fail("cannot write " + path_, int(e));
      tmp_.clear();
      return;
    }
  }
  fail("cannot create a temporary file beside " + path_, 0);
  tmp_.clear();
}

bool AtomicFile::write(const void* data, size_t size) {
  if (!ok()) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size);
    DWORD done = 0;
    if (!WriteFile(as_handle(handle_), p, chunk, &done, nullptr) || done == 0) {
      fail("cannot write " + path_, int(GetLastError()));
      discard();
      return false;
    }
    p += done;
    size -= done;
  }
  return true;
}

bool AtomicFile::commit() {
  if (!ok()) return false;
  if (!FlushFileBuffers(as_handle(handle_))) fail("cannot write " + path_, int(GetLastError()));
  if (!CloseHandle(as_handle(handle_))) fail("cannot write " + path_, int(GetLastError()));
  handle_ = nullptr;
  if (ok() && !MoveFileExW(win32::widen(tmp_).c_str(), win32::widen(path_).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail("cannot replace " + path_, int(GetLastError()));
  if (!ok()) {
    discard();
    return false;
  }
  committed_ = true;
  return true;
}

void AtomicFile::discard() {
  if (handle_) CloseHandle(as_handle(handle_));
  handle_ = nullptr;
  if (!tmp_.empty()) DeleteFileW(win32::widen(tmp_).c_str());
  tmp_.clear();
}

#else

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  if (path_.empty() || path_.back() == '/') {
    fail("cannot write " + (path_.empty() ? std::string("an empty file name") : path_), 0);
    return;
  }
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    fail("cannot write " + path_ + ": it is a folder", 0);
    return;
  }
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    // Non-blocking open: a FIFO nobody reads fails at once instead of hanging the caller.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      fail("cannot write " + path_, errno);
      return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    direct_ = true;
    return;
  }
  const std::string base = folder_of(path_) + "." + name_of(path_);
  // A replaced file keeps its permissions; a new one gets the usual ones under the umask.
  const mode_t mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0666;
  for (int i = 0; i < NAME_TRIES; ++i) {
    tmp_ = base + unique_suffix(static_cast<unsigned long>(::getpid()));
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      if (exists) (void)::fchmod(fd_, mode);   // the umask must not narrow a kept mode
      return;
    }
    if (errno != EEXIST) {
      fail("cannot write " + path_, errno);
      tmp_.clear();
      return;
    }
  }
  fail("cannot create a temporary file beside " + path_, 0);
  tmp_.clear();
}

bool AtomicFile::write(const void* data, size_t size) {
  if (!ok()) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("cannot write " + path_, n < 0 ? errno : ENOSPC);
      discard();
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::commit() {
  if (!ok()) return false;
  if (direct_) {
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
      fail("cannot write " + path_, errno);
      return false;
    }
    committed_ = true;
    return true;
  }
  if (::fsync(fd_) != 0) fail("cannot write " + path_, errno);
  if (::close(fd_) != 0 && ok()) fail("cannot write " + path_, errno);
  fd_ = -1;
  if (ok() && ::rename(tmp_.c_str(), path_.c_str()) != 0) fail("cannot replace " + path_, errno);
  if (!ok()) {
    discard();
    return false;
  }
  tmp_.clear();
  committed_ = true;
  // The rename itself reaches the disk only with its folder.
  const std::string dir = folder_of(path_).empty() ? std::string(".") : folder_of(path_);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    fail("cannot flush the folder of " + path_, errno);
    return false;
  }
  // Some file systems cannot flush a folder at all (EINVAL): the rename is all they offer.
  if (::fsync(dfd) != 0 && errno != EINVAL) fail("cannot flush the folder of " + path_, errno);
  ::close(dfd);
  return ok();
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

#endif

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

bool save_file_atomic(const std::string& path, std::string_view data, std::string* err) {
  AtomicFile f(path);
  f.write(data);
  const bool done = f.commit();
  if (!done && err) *err = f.error();
  return done;
}

}  // namespace plat
