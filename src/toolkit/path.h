// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File-system paths. The system's own names (the program's folder, the
// user's documents folder) keep every byte, also where code page 1251 has no
// character for it; the program's text (callsign, date) joins as code page
// 1251 and is turned into UTF-8 on the way.
#include <string>
#include <string_view>

#include "toolkit/text.h"

namespace tk {

class Path {
 public:
  Path() = default;
  // The program's own text.
  Path(const Text& cp1251) : bytes_(toUtf8(cp1251)) {}  // NOLINT: implicit on purpose
  Path(const char* cp1251) : Path(Text(cp1251)) {}      // NOLINT
  // Bytes as the system gave them.
  static Path native(std::string bytes);

  const std::string& native() const { return bytes_; }
  // For showing: code page 1251, with '?' where it has no character.
  Text text() const { return fromUtf8(bytes_); }
  bool empty() const { return bytes_.empty(); }
  bool absolute() const { return !bytes_.empty() && bytes_.front() == '/'; }
  // The folder part, without the trailing separator ("" when none).
  Path folder() const;
  // The path itself or anything inside it.
  bool within(const Path& folder) const;

  // Appends the program's text to the last name ("_2").
  Path operator+(std::string_view cp1251) const;
  // One more name below this folder.
  Path operator/(std::string_view cp1251) const;
  bool operator==(const Path&) const = default;

 private:
  std::string bytes_;
};

}  // namespace tk
