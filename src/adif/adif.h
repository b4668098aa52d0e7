// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ADIF 3.1 export of the report: every "QSO:" line as one record for the
// operator's general station log. Pure: bytes in, bytes out.
#include <cstddef>
#include <map>
#include <memory>
#include <thread>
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
struct Parts {
  std::string head;
  std::vector<std::string> records;
  std::vector<Export::Skipped> skipped;
};
// Pieces of about this many bytes of the report are read at once.
inline constexpr std::size_t kPieceBytes = 4 << 20;
Parts partsOf(std::string_view report, const Header& header, std::size_t pieceBytes = kPieceBytes);

// The export made piece by piece on `threads` threads of its own, each
// piece of whole lines of about `pieceBytes` of the report, in the report's
// order: the first pieces can be written while later ones are made. The
// report must stay as it is while the build lives; a destroyed build waits
// for its threads.
class Build {
 public:
  Build(std::string_view report, Header header, std::size_t pieceBytes = kPieceBytes, int threads = 2);
  Build(const Build&) = delete;
  Build& operator=(const Build&) = delete;
  ~Build();
  std::size_t pieces() const;
  // The records of piece `i`, once it is made, taken out of the build.
  std::string takeRecords(std::size_t i);
  // Once every piece is made: the lines left out, and the head naming them.
  std::vector<Export::Skipped> skipped();
  std::string head();
  // The head when no line is left out, known at once.
  std::string headIfNoneSkipped() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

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
