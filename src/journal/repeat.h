// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The repeat journal's records and the repeat match.
#include <string>
#include <string_view>
#include <unordered_set>

#include "toolkit/text.h"

namespace journal {

constexpr const char* kFileName = "AGN_QSO.txt";

// One record: CR, callsign, band token, tour label, blank, UT, blank, sent number.
tk::Text record(std::string_view call, std::string_view band, std::string_view tour, std::string_view ut,
                std::string_view sentNumber);

// True when a record of `journal` (records separated by CR or LF) is of this
// callsign on this band in this tour. With an empty tour (a UT outside every
// tour) records of any tour match. Reads every record.
bool worked(std::string_view journal, std::string_view call, std::string_view band, std::string_view tour);

// The same answer without reading the records again: each record's text
// before its first blank (callsign, band and tour), kept as the journal grows.
class Index {
 public:
  // The journal was replaced: read it whole.
  void reset(std::string_view journal);
  // Bytes added at its end.
  void append(std::string_view bytes);
  // How many bytes of journal text the index has read.
  size_t size() const { return size_; }
  // As worked() on `journal`, the text read so far; a key holding a blank
  // (pasted into Call, say) reads it again.
  bool worked(std::string_view journal, std::string_view call, std::string_view band, std::string_view tour) const;

 private:
  std::unordered_set<std::string> heads_;
  std::string open_;         // the last record so far, while it holds no blank
  bool openHeaded_ = false;  // the last record's head is in heads_
  size_t size_ = 0;
};

// The highest sent number among the records (each ends in a blank and the
// number); 0 when no record holds one.
long long highestNumber(std::string_view journal);

}  // namespace journal
