// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/repeat.h"

#include <algorithm>

#include "qso/exchange.h"

namespace journal {

tk::Text record(std::string_view call, std::string_view band, std::string_view tour, std::string_view ut,
                std::string_view sentNumber) {
  tk::Text r = "\r";
  r.append(call).append(band).append(tour).append(" ").append(ut).append(" ").append(sentNumber);
  return r;
}

namespace {

bool matches(std::string_view rec, std::string_view key, std::string_view tour) {
  if (!rec.starts_with(key)) return false;
  rec.remove_prefix(key.size());
  if (!tour.empty()) return rec.starts_with(tour) && rec.substr(tour.size()).starts_with(' ');
  if (rec.starts_with(' ')) return true;
  for (std::string_view label : {"Tur1", "Tur2", "Tur3", "Tur4"})
    if (rec.starts_with(label) && rec.substr(label.size()).starts_with(' ')) return true;
  return false;
}

}  // namespace

bool worked(std::string_view journal, std::string_view call, std::string_view band, std::string_view tour) {
  tk::Text key;
  key.append(call).append(band);
  // Whole records only: Q1BC must not match inside QQ1BC's record. A line
  // feed (a journal saved by another editor) ends a record like CR.
  while (!journal.empty()) {
    size_t end = journal.find_first_of("\r\n");
    std::string_view rec = journal.substr(0, end);
    if (matches(rec, key, tour)) return true;
    if (end == std::string_view::npos) break;
    journal.remove_prefix(end + 1);
  }
  return false;
}

long long highestNumber(std::string_view journal) {
  long long highest = 0;
  while (!journal.empty()) {
    size_t end = std::min(journal.find_first_of("\r\n"), journal.size());
    std::string_view rec = journal.substr(0, end);
    size_t blank = rec.rfind(' ');
    if (blank != std::string_view::npos)
      highest = std::max(highest, qso::serialValue(rec.substr(blank + 1)).value_or(0));
    journal.remove_prefix(std::min(end + 1, journal.size()));
  }
  return highest;
}

}  // namespace journal
