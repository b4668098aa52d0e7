// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ADIF 3.1 export of the report: every "QSO:" line as one record for the
// operator's general station log. Pure: bytes in, bytes out.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace adif {

struct Header {
  std::string programVersion;  // "1.95"
  std::string created;         // UTC, "YYYYMMDD HHMMSS"
  std::string source;          // the report's file name, for the header text
  // The rig's frequency in Hz when a contact was recorded, by the value of
  // its sent number (see parseFrequencies).
  std::map<long long, long long> frequencies;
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

// The same export in parts, the file being `head` then each of `records`:
// written one after the other, the records are never moved to make room
// for the header (which lists the lines left out, known only at the end).
// A report of `halvesFrom` bytes or more is read in two halves at once,
// each on a thread of its own.
struct Parts {
  std::string head;
  std::vector<std::string> records;
  std::vector<Export::Skipped> skipped;
};
inline constexpr std::size_t kHalvesFrom = 1 << 20;
Parts partsOf(std::string_view report, const Header& header, std::size_t halvesFrom = kHalvesFrom);

// The rig's frequencies are kept beside the report, one line per recorded
// contact: its sent number, a blank, the frequency in Hz. The report's bytes
// stay those of its contest format.
std::string frequencyLine(std::string_view sentNumber, long long hz);
// Every well-formed line; a later line of a number wins.
std::map<long long, long long> parseFrequencies(std::string_view text);

// ADIF's FREQ, in MHz: "14.025000".
std::string megahertz(long long hz);

// Printable ASCII for a code page 1251 value: transliterated where it is not
// ASCII; empty when no printable ASCII form exists.
std::string ascii(std::string_view cp1251);

// "<NAME:n>value", n the value's byte count.
std::string field(std::string_view name, std::string_view value);

}  // namespace adif
