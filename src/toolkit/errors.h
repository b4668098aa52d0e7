// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exceptions whose what() is the exact text the error box shows.
#include <stdexcept>
#include <string>

namespace tk {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is no whole number.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// A list index that does not exist.
class ListIndexError : public Error {
 public:
  explicit ListIndexError(int index)
      : Error("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A failed file operation, with the errno it came from.
class IoError : public Error {
 public:
  IoError(int err, std::string message) : Error(std::move(message)), err_(err) {}
  int err() const { return err_; }

 private:
  int err_;
};

}  // namespace tk
