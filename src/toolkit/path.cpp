// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/path.h"

namespace tk {

// Builds and splits paths as plain bytes without asking the file system; only text joined by the
// operators is converted to UTF-8.
Path Path::native(std::string bytes) {
  Path p;
  p.bytes_ = std::move(bytes);
  return p;
}

Path Path::folder() const {
  size_t slash = bytes_.rfind('/');
  // "/a" gives an empty path, just as "a" does.
  return native(slash == std::string::npos ? std::string() : bytes_.substr(0, slash));
}

bool Path::within(const Path& folder) const {
  std::string_view root = folder.bytes_;
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (root.empty() || !bytes_.starts_with(root)) return false;
  // The next byte must be a slash: /a/b is inside /a, /ab is not.
  return bytes_.size() == root.size() || root == "/" || bytes_[root.size()] == '/';
}

Path Path::operator+(std::string_view cp1251) const { return native(bytes_ + toUtf8(cp1251)); }

Path Path::operator/(std::string_view cp1251) const { return native(bytes_ + "/" + toUtf8(cp1251)); }

}  // namespace tk
