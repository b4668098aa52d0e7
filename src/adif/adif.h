// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ADIF 3.1 export of the report: every "QSO:" line as one record for the
// operator's general station log. Pure: bytes in, bytes out.
#include <string>
#include <string_view>
#include <vector>

namespace adif {

struct Header {
  std::string programVersion;  // "1.95"
  std::string created;         // UTC, "YYYYMMDD HHMMSS"
  std::string source;          // the report's file name, for the header text
};

struct Export {
  std::string text;  // the whole .adi file, pure ASCII
  // "QSO:" lines that could not be converted, as the report holds them.
  struct Skipped {
    int lineNumber;
    std::string line;
  };
  std::vector<Skipped> skipped;
};

// The report in code page 1251, lines ended by CR, LF or CR LF.
Export fromReport(std::string_view report, const Header& header);

// Printable ASCII for a code page 1251 value: transliterated where it is not
// ASCII; empty when no printable ASCII form exists.
std::string ascii(std::string_view cp1251);

// "<NAME:n>value", n the value's byte count.
std::string field(std::string_view name, std::string_view value);

}  // namespace adif
