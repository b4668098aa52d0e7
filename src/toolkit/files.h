// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access for the windows. Every failure throws IoError carrying errno.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/errors.h"
#include "toolkit/path.h"
#include "toolkit/text.h"

namespace tk {

// "File not found", "Invalid filename", ... for an errno; folderMissing
// tells a missing file from a missing folder.
std::string ioErrorText(int err, bool folderMissing);
// The system's own text for errno, without trailing blanks and full stops.
std::string systemErrorText(int err);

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
  File(FileSystem& fs, int fd, Path path) : fs_(&fs), fd_(fd), path_(std::move(path)) {}
  File(File&& o) noexcept : fs_(o.fs_), fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
  File& operator=(File&&) = delete;
  ~File();

  const Path& path() const { return path_; }
  // Writes every byte or throws.
  void write(std::string_view bytes);
  // Reaches the disk before returning (fdatasync).
  void sync();
  // Sets the bytes written so far on their way to the disk and returns at
  // once: a later sync() then waits less. Only a hint; nothing fails.
  void startWriteback() noexcept;
  void close();
  std::string readAll();
  // Every byte from `offset` on, but no more than `most`.
  std::string readFrom(long long offset, std::size_t most = std::string::npos);
  long long size();
  // Where a reader that has read `content`, every byte of this file, stands:
  // a later readSince finds only what is appended after it.
  FileMark mark(std::string_view content);
  // Takes the file back to `length` bytes; failures are ignored.
  void truncate(long long length) noexcept;

 private:
  friend class FileSystem;
  FileSystem* fs_;
  int fd_;
  Path path_;
};

// A folder held by this process: another process (or another holder in this
// one) cannot take it. The kernel lets go when the process dies, so a crash
// never leaves it held.
class FolderLock {
 public:
  FolderLock() = default;
  explicit FolderLock(int fd) : fd_(fd) {}
  FolderLock(FolderLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  FolderLock& operator=(FolderLock&& o) noexcept;
  ~FolderLock();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class FileSystem {
 public:
  enum class Op { Exists, CreateFolder, Create, Append, Read, Write, Sync, Close, ReadData, Rename, SyncFolder, Link,
                  Lock };
  virtual ~FileSystem() = default;

  File create(const Path& path);  // create or empty, for writing
  // A new file in place of whatever the name held (a leftover, a planted
  // link): the name is removed and the file made afresh, never opened
  // through an existing name.
  File createFresh(const Path& path);
  File append(const Path& path);  // the file must exist
  File read(const Path& path);
  // Opens, reads every byte and closes.
  std::string readAll(const Path& path);
  // A file the user names (a settings file, a callsign list): read only when
  // it is a regular file, opened without blocking, and at most `limit` bytes
  // long. Anything else throws IoError: "not a regular file" (EINVAL), "larger
  // than N MB" (EFBIG), or the open's own failure.
  std::string readRegular(const Path& path, std::size_t limit);
  // Puts what was appended since `mark` into `bytes` and returns false; or
  // the whole file, returning true, when it shrank, was replaced or changed
  // before its old end. The mark moves on only when the read succeeded.
  bool readSince(const Path& path, FileMark& mark, std::string& bytes);
  // True when the file is the one `mark` was taken of, with its size and
  // modification time: nothing wrote to it since, up to the file system's
  // time resolution. False also when it cannot be looked at.
  bool untouchedSince(const Path& path, const FileMark& mark);
  bool exists(const Path& path);
  // Nothing of that name is there (what a failed open's ENOENT claims, seen
  // again); false when it cannot be told.
  bool absent(const Path& path);
  // Both name one existing file (device and inode): also through a hard or
  // symbolic link or another spelling of the path.
  bool sameFile(const Path& a, const Path& b);
  bool isFolder(const Path& path);
  // One level; false when it was not made (also when it exists).
  bool createFolder(const Path& path);
  // With every missing parent; true when the folder is there afterwards and
  // the user may write in it.
  bool createFolders(const Path& path);
  bool writableFolder(const Path& path);
  void rename(const Path& from, const Path& to);
  void remove(const Path& path) noexcept;
  // Keeps the file's present bytes as `backup`, whole or not at all: a hard
  // link, or a synced copy where the file system has none. Nothing to keep
  // when the file does not exist.
  void keepBackup(const Path& path, const Path& backup);
  // Appends to an existing file and syncs it to disk. A failed write or sync
  // takes the file back to its old length, so the bytes can be written again
  // whole.
  void appendDurably(const Path& path, std::string_view bytes);
  // The same, leaving the file open: once this returns the bytes are on disk,
  // whatever closing it says.
  File appendSynced(const Path& path, std::string_view bytes);
  // Replaces the file with `bytes` whole: written beside it, synced and
  // renamed over it, the folder synced; a failure leaves no temporary file.
  void writeBeside(const Path& path, std::string_view bytes);
  // The same for a file made of `pieces`, one after the other.
  void writeBeside(const Path& path, std::initializer_list<std::string_view> pieces);
  void writeBeside(const Path& path, const std::vector<std::string_view>& pieces);
  // The end of such a replacement: `file`, written in full at `temp`, is
  // synced, closed and renamed over `path`, and the folder synced.
  void putInPlace(File file, const Path& temp, const Path& path);
  // Puts the folder's entries (files created, renamed into it) on disk.
  void syncFolder(const Path& path);
  // A number shared by every process that takes from the file `path`: under
  // an exclusive lock, one more than the number it holds, at least
  // `atLeast`. Unless that is above `most`, it is written (in place, so a
  // crash never leaves the file empty) and on disk before this returns.
  long long takeNumber(const Path& path, long long atLeast, long long most);
  // The number the file holds; 0 when there is none or it cannot be read.
  long long numberIn(const Path& path);
  // When the file was last written, in nanoseconds; -1 when it is not there.
  long long modified(const Path& path);
  // Takes the folder for this process; nothing when another holder has it.
  // Where the file system keeps no locks the folder counts as taken.
  std::optional<FolderLock> lockFolder(const Path& folder);
  // The names in a folder, as the file system spells them; none when it
  // cannot be read.
  std::vector<std::string> names(const Path& folder);
  // The file in `folder` whose name is `name` but for the case of its ASCII
  // letters, the exact spelling first; `folder / name` when there is none.
  Path spelledOnDisk(const Path& folder, const Text& name);
  // Fails like a create refused by the file system when the file exists but
  // is read-only, also where replacing it by a rename would work.
  void requireWritable(const Path& path);

 protected:
  // Tests make an operation fail: return the errno to fail with, or 0. The
  // path comes as the program shows it.
  virtual int fault(Op, const Text& /*path*/) { return 0; }

 private:
  friend class File;
  File open(Op op, const Path& path, int flags);
  [[noreturn]] void fail(int err, const Path& path);
  void check(Op op, const Path& path);
};

}  // namespace tk
