#pragma once
// Files replaced whole: the new contents go to a temporary file of their own beside the
// target and are renamed over it only once every byte is written and flushed, so a crash,
// a full disk or a failed write never leaves a cut file under the final name.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

class AtomicFile {
 public:
  // Creates the temporary file beside `path` (UTF-8). The temporary gets a unique name and
  // is created exclusively, never through a link planted at that name, so two writers of
  // one file do not share it. A target that is a device or a pipe (/dev/null, /dev/stdout,
  // a FIFO with a reader) is written straight, as there is nothing to rename over.
  explicit AtomicFile(std::string path);
  ~AtomicFile();   // an uncommitted temporary is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return error_.empty(); }
  // What failed first, with the file's name; empty while all is well.
  const std::string& error() const { return error_; }

  // Writes all of it or fails; after a failure every further call fails too.
  bool write(const void* data, size_t size);
  bool write(std::string_view text) { return write(text.data(), text.size()); }

  // Flushes the data to disk, renames the temporary over the target and flushes the
  // folder. False (and the temporary removed) on any failure.
  bool commit();

 private:
  void fail(const std::string& what, int code);
  void discard();

  std::string path_, tmp_;
  std::string error_;
  bool direct_ = false;      // a device or pipe written in place
  bool committed_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The whole file at once. Returns false and fills err (when given) on failure.
bool save_file_atomic(const std::string& path, std::string_view data, std::string* err = nullptr);

}  // namespace plat
