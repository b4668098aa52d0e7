#include "toolkit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tk {

std::string ioErrorText(int err, bool folderMissing) {
  switch (err) {
    case ENOENT:
      return folderMissing ? "Invalid filename" : "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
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

std::string systemErrorText(int err) {
  std::string s = std::strerror(err);
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

Text folderOf(const Text& path) {
  size_t slash = path.rfind('/');
  return slash == Text::npos ? Text() : path.substr(0, slash);
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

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

void File::close() {
  int fd = fd_;
  fd_ = -1;
  fs_->check(FileSystem::Op::Close, path_);
  if (::close(fd) != 0) fs_->fail(errno, path_);
}

std::string File::readAll() { return readFrom(0); }

std::string File::readFrom(long long offset) {
  fs_->check(FileSystem::Op::ReadData, path_);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(offset + static_cast<long long>(out.size())));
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

void File::truncate(long long length) noexcept {
  if (fd_ >= 0 && ::ftruncate(fd_, length) == 0) ::fdatasync(fd_);
}

void FileSystem::fail(int err, const Text& path) {
  bool folderMissing = false;
  if (err == ENOENT) {
    Text folder = folderOf(path);
    folderMissing = !folder.empty() && !isFolder(folder);
  }
  throw IoError(err, ioErrorText(err, folderMissing));
}

void FileSystem::check(Op op, const Text& path) {
  if (int err = fault(op, path)) fail(err, path);
}

File FileSystem::open(Op op, const Text& path, int flags) {
  check(op, path);
  int fd = ::open(toUtf8(path).c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno, path);
  return File(*this, fd, path);
}

File FileSystem::create(const Text& path) { return open(Op::Create, path, O_WRONLY | O_CREAT | O_TRUNC); }

File FileSystem::append(const Text& path) { return open(Op::Append, path, O_WRONLY | O_APPEND); }

File FileSystem::read(const Text& path) { return open(Op::Read, path, O_RDONLY); }

std::string FileSystem::readAll(const Text& path) {
  File file = read(path);
  std::string bytes = file.readAll();
  file.close();
  return bytes;
}

bool FileSystem::readSince(const Text& path, FileMark& mark, std::string& bytes) {
  constexpr size_t kTail = 64;
  File file = read(path);
  struct stat st;
  if (::fstat(file.fd_, &st) != 0) fail(errno, path);
  long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  FileMark next{st.st_dev, st.st_ino, 0, modified, {}};
  bool same = mark.size >= 0 && next.device == mark.device && next.inode == mark.inode && st.st_size >= mark.size;
  if (same && st.st_size == mark.size && modified == mark.modified) {
    file.close();
    bytes.clear();
    return false;
  }
  // The bytes before the old end are read again to see that they stayed.
  long long from = same ? mark.size - static_cast<long long>(mark.tail.size()) : 0;
  std::string read = file.readFrom(from);
  if (same && read.compare(0, mark.tail.size(), mark.tail) != 0) {
    same = false;
    from = 0;
    read = file.readFrom(0);
  }
  file.close();
  next.size = from + static_cast<long long>(read.size());
  size_t keep = std::min(read.size(), kTail);
  next.tail = read.substr(read.size() - keep);
  if (same) read.erase(0, mark.tail.size());
  mark = std::move(next);
  bytes = std::move(read);
  return !same;
}

bool FileSystem::exists(const Text& path) {
  if (fault(Op::Exists, path)) return false;
  struct stat st;
  return ::stat(toUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::isFolder(const Text& path) {
  struct stat st;
  return ::stat(toUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::createFolder(const Text& path) {
  if (fault(Op::CreateFolder, path)) return false;
  return ::mkdir(toUtf8(path).c_str(), 0777) == 0;
}

bool FileSystem::writableFolder(const Text& path) {
  return isFolder(path) && ::access(toUtf8(path).c_str(), W_OK) == 0;
}

void FileSystem::rename(const Text& from, const Text& to) {
  check(Op::Rename, to);
  if (::rename(toUtf8(from).c_str(), toUtf8(to).c_str()) != 0) fail(errno, to);
}

void FileSystem::remove(const Text& path) noexcept { ::unlink(toUtf8(path).c_str()); }

void FileSystem::appendDurably(const Text& path, std::string_view bytes) {
  File file = append(path);
  long long length = file.size();
  try {
    file.write(bytes);
    file.sync();
  } catch (...) {
    file.truncate(length);
    throw;
  }
  file.close();
}

}  // namespace tk
