#pragma once
// File access for the windows. Paths are code page 1251 text, turned into
// UTF-8 at the system call. Every failure throws IoError carrying errno.
#include <string>
#include <string_view>

#include "toolkit/errors.h"
#include "toolkit/text.h"

namespace tk {

// "File not found", "Invalid filename", ... for an errno; folderMissing
// tells a missing file from a missing folder.
std::string ioErrorText(int err, bool folderMissing);
// The system's own text for errno, without trailing blanks and full stops.
std::string systemErrorText(int err);
// Folder part of a path, without the trailing separator ("" when none).
Text folderOf(const Text& path);

class FileSystem;

// Where a reader stopped in a file that grows by appends.
struct FileMark {
  unsigned long long device = 0, inode = 0;
  long long size = -1;  // -1: nothing read yet
  long long modified = 0;
  std::string tail;  // the last bytes read, to notice a change before the end
};

// An open file, closed when it goes out of scope.
class File {
 public:
  File(FileSystem& fs, int fd, Text path) : fs_(&fs), fd_(fd), path_(std::move(path)) {}
  File(File&& o) noexcept : fs_(o.fs_), fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
  File& operator=(File&&) = delete;
  ~File();

  const Text& path() const { return path_; }
  // Writes every byte or throws.
  void write(std::string_view bytes);
  // Reaches the disk before returning (fdatasync).
  void sync();
  void close();
  std::string readAll();
  // Every byte from `offset` on.
  std::string readFrom(long long offset);
  long long size();
  // Takes the file back to `length` bytes; failures are ignored.
  void truncate(long long length) noexcept;

 private:
  friend class FileSystem;
  FileSystem* fs_;
  int fd_;
  Text path_;
};

class FileSystem {
 public:
  enum class Op { Exists, CreateFolder, Create, Append, Read, Write, Sync, Close, ReadData, Rename };
  virtual ~FileSystem() = default;

  File create(const Text& path);  // create or empty, for writing
  File append(const Text& path);  // the file must exist
  File read(const Text& path);
  // Opens, reads every byte and closes.
  std::string readAll(const Text& path);
  // Puts what was appended since `mark` into `bytes` and returns false; or
  // the whole file, returning true, when it shrank, was replaced or changed
  // before its old end. The mark moves on only when the read succeeded.
  bool readSince(const Text& path, FileMark& mark, std::string& bytes);
  bool exists(const Text& path);
  bool isFolder(const Text& path);
  // One level; false when it was not made (also when it exists).
  bool createFolder(const Text& path);
  bool writableFolder(const Text& path);
  void rename(const Text& from, const Text& to);
  void remove(const Text& path) noexcept;
  // Appends to an existing file and syncs it to disk. A failed write or sync
  // takes the file back to its old length, so the bytes can be written again
  // whole.
  void appendDurably(const Text& path, std::string_view bytes);

 protected:
  // Tests make an operation fail: return the errno to fail with, or 0.
  virtual int fault(Op, const Text& /*path*/) { return 0; }

 private:
  friend class File;
  File open(Op op, const Text& path, int flags);
  [[noreturn]] void fail(int err, const Text& path);
  void check(Op op, const Text& path);
};

}  // namespace tk
