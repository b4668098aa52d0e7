// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tk {

namespace {

// The path as the system calls take it, or nullptr when it holds a NUL: such
// a name is refused, never cut short into another one.
const char* sysPath(const Path& path) {
  // The pointer refers to the bytes held by `path`, so it is good only as long as that object
  // lives unchanged. Callers must test for nullptr before handing it to a system call.
  const std::string& bytes = path.native();
  return bytes.find('\0') == std::string::npos ? bytes.c_str() : nullptr;
}

}  // namespace

// `folderMissing` matters only for ENOENT: opening a/b.txt gives "Invalid filename" when folder a
// does not exist and "File not found" when only b.txt is missing. Codes without a case keep their
// number in the text.
std::string ioErrorText(int err, bool folderMissing) {
  switch (err) {
    case ENOENT:
      return folderMissing ? "Invalid filename" : "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return "Invalid filename";
    case EMFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    case ENOSPC:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(err);
  }
}

// The last bytes of a file as read, kept in its mark to notice a change
// before the end.
static std::string markTail(std::string_view bytes) {
  // At most 64 bytes are kept: 100 bytes of input give those from offset 36 on, while 10 bytes are
  // kept whole and empty input gives an empty tail.
  return std::string(bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 64)));
}

static FileMark markOf(const struct stat& st) {
  // The modification time is folded into one count of nanoseconds. The tail stays empty here,
  // because stat knows nothing of the content; callers that have read the bytes fill it in.
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, {}};
}

// A negative size in the earlier mark stands for "nothing known" and never matches, so such a file
// counts as changed. The tail is not compared.
static bool untouched(const FileMark& now, const FileMark& then) {
  return then.size >= 0 && now.device == then.device && now.inode == then.inode && now.size == then.size &&
         now.modified == then.modified;
}

std::string systemErrorText(int err) {
  std::string s = std::strerror(err);
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// One system call may take only part of the bytes, so the loop drops what was written and goes on
// with the rest. When it throws, an earlier part may already be in the file; see appendSynced for
// the undoing.
void File::write(std::string_view bytes) {
  fs_->check(FileSystem::Op::Write, path_);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fs_->fail(errno, path_);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void File::sync() {
  fs_->check(FileSystem::Op::Sync, path_);
  if (::fdatasync(fd_) != 0) fs_->fail(errno, path_);
}

// Asks the kernel to begin writing dirty pages out, without waiting for them. A length of 0 means
// up to the end of the file. It promises no durability and reports no error; sync() is still
// needed for that.
void File::startWriteback() noexcept {
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void File::close() {
  int fd = fd_;
  // Cleared before anything can throw, so the destructor does not close the same number again,
  // which by then might belong to another file.
  fd_ = -1;
  // Closed whatever a test makes the close report.
  int result = ::close(fd);
  // Saved at once, since the check that follows may overwrite errno.
  int err = errno;
  fs_->check(FileSystem::Op::Close, path_);
  if (result != 0) fs_->fail(err, path_);
}

std::string File::readAll() { return readFrom(0); }

// Reads by position and leaves the descriptor's own offset alone. It stops at `most` bytes or at
// the end of the file, whichever comes first; an offset past the end gives an empty string.
std::string File::readFrom(long long offset, std::size_t most) {
  fs_->check(FileSystem::Op::ReadData, path_);
  std::string out;
  // Only a first guess at the room needed: the file may grow or shrink while it is read, and the
  // loop below goes by what pread returns.
  out.reserve(std::min(static_cast<size_t>(std::max(0LL, size() - offset)), most));
  char buf[65536];
  while (out.size() < most) {
    ssize_t n = ::pread(fd_, buf, std::min(sizeof buf, most - out.size()),
                        static_cast<off_t>(offset + static_cast<long long>(out.size())));
    if (n < 0) {
      if (errno == EINTR) continue;
      fs_->fail(errno, path_);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

long long File::size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) fs_->fail(errno, path_);
  return st.st_size;
}

// `content` must be the whole file as the caller knows it, not just a part, because its length is
// compared with the file's size.
FileMark File::mark(std::string_view content) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) fs_->fail(errno, path_);
  FileMark m = markOf(st);
  // A size that is not the content's: nothing can be trusted to follow it.
  if (static_cast<unsigned long long>(st.st_size) != content.size()) return {};
  m.tail = markTail(content);
  return m;
}

// Used to undo a failed append while an exception is under way, so it swallows its own errors and
// leaves the first one to reach the caller.
void File::truncate(long long length) noexcept {
  if (fd_ >= 0 && ::ftruncate(fd_, length) == 0) ::fdatasync(fd_);
}

// Does not return: each path through it ends in a throw. The folder is looked up only for ENOENT,
// where it decides between two messages.
void FileSystem::fail(int err, const Path& path) {
  bool folderMissing = false;
  if (err == ENOENT) {
    Path folder = path.folder();
    folderMissing = !folder.empty() && !isFolder(folder);
  }
  throw IoError(err, ioErrorText(err, folderMissing));
}

void FileSystem::check(Op op, const Path& path) {
  // A nonzero fault is an errno value and is thrown just as if the system call itself had failed;
  // 0 lets the operation go ahead.
  if (int err = fault(op, path.text())) fail(err, path);
}

File FileSystem::open(Op op, const Path& path, int flags) {
  check(op, path);
  const char* name = sysPath(path);
  if (!name) fail(EINVAL, path);
  // O_CLOEXEC keeps the descriptor out of programs started by exec. The mode counts only when the
  // file is created, and the umask still narrows it.
  int fd = ::open(name, flags | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno, path);
  return File(*this, fd, path);
}

File FileSystem::create(const Path& path) { return open(Op::Create, path, O_WRONLY | O_CREAT | O_TRUNC); }

File FileSystem::createFresh(const Path& path) {
  // A failed removal is not reported here, but then O_EXCL makes the open fail because the name is
  // still taken. An old file is therefore never reused.
  remove(path);
  return open(Op::Create, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

// Without O_CREAT, a missing file is an error here and not a new, empty one.
File FileSystem::append(const Path& path) { return open(Op::Append, path, O_WRONLY | O_APPEND); }

File FileSystem::read(const Path& path) { return open(Op::Read, path, O_RDONLY); }

std::string FileSystem::readAll(const Path& path) {
  File file = read(path);
  std::string bytes = file.readAll();
  file.close();
  return bytes;
}

// Size and type are asked of the open descriptor, not of the name, so they describe the very file
// that is then read. On a throw the File's destructor closes it.
std::string FileSystem::readRegular(const Path& path, std::size_t limit) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
  File file = open(Op::Read, path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (::fstat(file.fd_, &st) != 0) fail(errno, path);
  if (!S_ISREG(st.st_mode)) throw IoError(EINVAL, "not a regular file");
  auto tooLarge = [&] {
    return IoError(EFBIG, "larger than " + std::to_string(limit >> 20) + " MB");
  };
  if (static_cast<unsigned long long>(st.st_size) > limit) throw tooLarge();
  // It may have grown since it was looked at: one byte past the bound tells.
  std::string bytes = file.readFrom(0, limit + 1);
  if (bytes.size() > limit) throw tooLarge();
  file.close();
  return bytes;
}

// Returns true when `bytes` is the whole content to start over with, false when it is only what
// was added, possibly nothing. `mark` is brought up to date for the next call, and stays as it was
// if reading throws.
bool FileSystem::readSince(const Path& path, FileMark& mark, std::string& bytes) {
  File file = read(path);
  struct stat st;
  if (::fstat(file.fd_, &st) != 0) fail(errno, path);
  FileMark next = markOf(st);
  if (untouched(next, mark)) {
    file.close();
    bytes.clear();
    return false;
  }
  // A file that was replaced or became shorter cannot be a continuation, so it is read from the
  // start. With an old size of 100 and a 64-byte tail, reading resumes at 36; if the file now has
  // 150 bytes, 114 are read, 64 compared and 50 handed out.
  bool same = mark.size >= 0 && next.device == mark.device && next.inode == mark.inode && st.st_size >= mark.size;
  // The bytes before the old end are read again to see that they stayed.
  long long from = same ? mark.size - static_cast<long long>(mark.tail.size()) : 0;
  std::string read = file.readFrom(from);
  if (same && read.compare(0, mark.tail.size(), mark.tail) != 0) {
    same = false;
    from = 0;
    read = file.readFrom(0);
  }
  file.close();
  // Taken from what was really read, since the file may have grown after fstat. Otherwise the next
  // call would hand out those bytes twice.
  next.size = from + static_cast<long long>(read.size());
  next.tail = markTail(read);
  if (same) read.erase(0, mark.tail.size());
  mark = std::move(next);
  bytes = std::move(read);
  return !same;
}

bool FileSystem::untouchedSince(const Path& path, const FileMark& mark) {
  const char* name = sysPath(path);
  struct stat st;
  return name && ::stat(name, &st) == 0 && untouched(markOf(st), mark);
}

// True for regular files only, reached through links or not; a folder gives false. It is not the
// opposite of absent(): for a folder, both are false.
bool FileSystem::exists(const Path& path) {
  if (fault(Op::Exists, path.text())) return false;
  const char* name = sysPath(path);
  struct stat st;
  return name && ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// lstat looks at the name itself, so a dangling link counts as present. Failures other than
// ENOENT, such as a denied folder, also give false.
bool FileSystem::absent(const Path& path) {
  const char* name = sysPath(path);
  struct stat st;
  return name && ::lstat(name, &st) != 0 && errno == ENOENT;
}

// Device and inode together identify a file, so different spellings, symbolic links and hard links
// of one file all match. If either cannot be looked up, the answer is false.
bool FileSystem::sameFile(const Path& a, const Path& b) {
  const char* first = sysPath(a);
  const char* second = sysPath(b);
  struct stat sa, sb;
  return first && second && ::stat(first, &sa) == 0 && ::stat(second, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool FileSystem::isFolder(const Path& path) {
  const char* name = sysPath(path);
  struct stat st;
  return name && ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only, and returns false for a folder that already exists, unlike createFolders.
bool FileSystem::createFolder(const Path& path) {
  if (fault(Op::CreateFolder, path.text())) return false;
  const char* name = sysPath(path);
  return name && ::mkdir(name, 0777) == 0;
}

bool FileSystem::createFolders(const Path& path) {
  if (fault(Op::CreateFolder, path.text()) || !sysPath(path)) return false;
  std::error_code ignored;
  // The error is dropped because the result is judged by the state afterwards: a folder that was
  // there already and can be written to is a success.
  std::filesystem::create_directories(std::filesystem::path(path.native()), ignored);
  return writableFolder(path);
}

bool FileSystem::writableFolder(const Path& path) {
  return isFolder(path) && ::access(sysPath(path), W_OK) == 0;
}

// Replaces an existing target in one step, so readers see either the old file or the new one. Both
// names must be on one file system. Errors name the target.
void FileSystem::rename(const Path& from, const Path& to) {
  check(Op::Rename, to);
  const char* source = sysPath(from);
  const char* target = sysPath(to);
  if (!source || !target) fail(EINVAL, to);
  if (::rename(source, target) != 0) fail(errno, to);
}

// Prefers a hard link, which costs no copying. The backup then shares its data with `path` until
// that name is given a new file, as writeBeside does; writing into `path` in place would change
// the backup too. With no file at `path`, an earlier backup stays.
void FileSystem::keepBackup(const Path& path, const Path& backup) {
  if (!exists(path)) return;
  Path temp = backup + ".saving";
  remove(temp);
  const char* source = sysPath(path);
  const char* target = sysPath(temp);
  if (!source || !target) fail(EINVAL, backup);
  // A test's fault stands for the link's own failure, so the copy is tried too.
  int err = fault(Op::Link, temp.text());
  if (err == 0 && ::link(source, target) != 0) err = errno;
  try {
    if (err != 0) {
      // These codes mean that a link cannot be made here, though a copy may still work. Any other
      // failure ends the backup.
      if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != EMLINK) fail(err, backup);
      std::string bytes = readAll(path);
      File copy = createFresh(temp);
      copy.write(bytes);
      copy.sync();
      copy.close();
    }
    rename(temp, backup);
  } catch (...) {
    remove(temp);
    throw;
  }
}

void FileSystem::remove(const Path& path) noexcept {
  if (const char* name = sysPath(path)) ::unlink(name);
}

void FileSystem::appendDurably(const Path& path, std::string_view bytes) { appendSynced(path, bytes).close(); }

File FileSystem::appendSynced(const Path& path, std::string_view bytes) {
  File file = append(path);
  // Noted before writing, so a failure can cut the file back: if 30 of 80 bytes reached a 500-byte
  // file, it returns to 500. This relies on nobody else appending meanwhile.
  long long length = file.size();
  try {
    file.write(bytes);
    file.sync();
  } catch (...) {
    file.truncate(length);
    throw;
  }
  return file;
}

void FileSystem::writeBeside(const Path& path, std::string_view bytes) { writeBeside(path, {bytes}); }

void FileSystem::writeBeside(const Path& path, std::initializer_list<std::string_view> pieces) {
  writeBeside(path, std::vector<std::string_view>(pieces));
}

// The old content stays under `path` until the new one is complete. The temporary name lies in the
// same folder, which keeps the rename within one file system. The pieces are written one after
// another with nothing between them.
void FileSystem::writeBeside(const Path& path, const std::vector<std::string_view>& pieces) {
  Path temp = path + ".saving";
  try {
    // Made afresh: a link planted in its place is never written through.
    File file = createFresh(temp);
    for (std::string_view bytes : pieces) file.write(bytes);
    putInPlace(std::move(file), temp, path);
  } catch (...) {
    // If only the folder sync failed, the rename has already happened: there is nothing left to
    // remove, and the new content is in place although the caller gets an exception.
    remove(temp);
    throw;
  }
}

void FileSystem::putInPlace(File file, const Path& temp, const Path& path) {
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  file.sync();
  file.close();
  rename(temp, path);
  // Until its folder is synced, a crash may lose the new name.
  Path folder = path.folder();
  syncFolder(folder.empty() ? Path(path.absolute() ? "/" : ".") : folder);
}

void FileSystem::syncFolder(const Path& path) {
  File folder = open(Op::SyncFolder, path, O_RDONLY | O_DIRECTORY);
  if (::fsync(folder.fd_) != 0) fail(errno, path);
}

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
  if (this != &o) {
    // Closing the descriptor gives up the lock held so far, before the other one is taken over.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// An empty result means that someone else holds the lock. The lock belongs to this opening of the
// folder, so a second call in the same process is refused too while the first lock lives.
std::optional<FolderLock> FileSystem::lockFolder(const Path& folder) {
  // The folder itself is locked: no lock file is left among the log's files.
  File dir = open(Op::Lock, folder, O_RDONLY | O_DIRECTORY);
  while (::flock(dir.fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::nullopt;
    // No locks here (some network file systems): better unguarded than no log.
    if (errno == ENOLCK || errno == EOPNOTSUPP) break;
    fail(errno, folder);
  }
  // The descriptor is taken out of `dir`, whose destructor would otherwise close it and release
  // the lock at once.
  return FolderLock(std::exchange(dir.fd_, -1));
}

namespace {

// The number at the start of a counter file's bytes; 0 for anything else.
long long leadingNumber(std::string_view bytes) {
  long long n = 0;
  for (char c : bytes) {
    if (c < '0' || c > '9') break;
    // Tested before multiplying, so n stays far below overflow; a longer run of digits counts as
    // no number. "0000000041\n" gives 41.
    if (n > 1'000'000'000'000LL) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// The lock is held from reading the old number until the new one is synced, so two processes do
// not get the same one. With 41 stored, atLeast 1 gives 42 and atLeast 100 gives 100.
long long FileSystem::takeNumber(const Path& path, long long atLeast, long long most) {
  // Never through a link: the number goes into this file only.
  File file = open(Op::Append, path, O_RDWR | O_CREAT | O_NOFOLLOW);
  check(Op::Lock, path);
  while (::flock(file.fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP) break;
    fail(errno, path);
  }
  const bool fresh = file.size() == 0;
  long long next = std::max(atLeast, leadingNumber(file.readFrom(0, 32)) + 1);
  // Nothing is written in this case; the caller must compare the result with `most` to learn that
  // no number was taken.
  if (next > most) return next;
  // Always the same width, written over the old number: no moment when the
  // file holds less than it did.
  char text[24];
  int length = std::snprintf(text, sizeof text, "%010lld\n", next);
  check(Op::Write, path);
  if (::pwrite(file.fd_, text, static_cast<size_t>(length), 0) != length) fail(errno ? errno : EIO, path);
  file.sync();
  // A newly made file also needs its folder synced, or a crash could lose the file and the count
  // with it.
  if (fresh) {
    Path folder = path.folder();
    syncFolder(folder.empty() ? Path(".") : folder);
  }
  file.close();
  return next;
}

// Takes no lock and changes nothing. A link, or a file that vanishes after the check, makes the
// open throw, which is answered with 0 as well.
long long FileSystem::numberIn(const Path& path) {
  // Asked every second while another copy may take numbers; a file not made
  // yet is the usual answer there, and no exception is thrown for it.
  if (!exists(path)) return 0;
  try {
    File file = open(Op::Read, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    return leadingNumber(file.readFrom(0, 32));
  } catch (const IoError&) {
    return 0;
  }
}

// Nanoseconds since the epoch, or -1 when the file cannot be looked up.
long long FileSystem::modified(const Path& path) {
  const char* name = sysPath(path);
  struct stat st;
  if (!name || ::stat(name, &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Folders are listed too, in no particular order. An error ends the listing quietly with the names
// found so far.
std::vector<std::string> FileSystem::names(const Path& folder) {
  std::vector<std::string> r;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.native(), error), end; !error && it != end; it.increment(error))
    r.push_back(it->path().filename().string());
  return r;
}

// The exact spelling wins; otherwise the first regular file that differs only in ASCII case is
// taken. If none fits, the exact path comes back, so the caller must not take the result as proof
// that the file exists.
Path FileSystem::spelledOnDisk(const Path& folder, const Text& name) {
  Path exact = folder / name;
  if (exists(exact)) return exact;
  const std::string wanted = upperAscii(exact.native().substr(exact.native().rfind('/') + 1));
  for (const std::string& found : names(folder)) {
    Path path = Path::native(folder.native() + "/" + found);
    if (upperAscii(found) == wanted && exists(path)) return path;
  }
  return exact;
}

void FileSystem::requireWritable(const Path& path) {
  const char* name = sysPath(path);
  struct stat st;
  // A file that is not there, or cannot be looked up, passes: only an existing one can be refused.
  if (!name || ::stat(name, &st) != 0) return;
  // The mode counts for root too, as a read-only attribute would.
  if ((st.st_mode & 0222) == 0 || ::access(name, W_OK) != 0) fail(EACCES, path);
}

}  // namespace tk
