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
    size_t end = tk::lineBreak(journal);
    std::string_view rec = journal.substr(0, end);
    if (matches(rec, key, tour)) return true;
    if (end == journal.size()) break;
    journal.remove_prefix(end + 1);
  }
  return false;
}

void Index::reset(std::string_view journal) {
  *this = Index();
  // A record takes some twenty bytes: room for them all at once.
  heads_.reserve(journal.size() / 20);
  append(journal);
}

void Index::append(std::string_view bytes) {
  size_ += bytes.size();
  while (!bytes.empty()) {
    size_t end = tk::lineBreak(bytes);
    std::string_view piece = bytes.substr(0, end);
    if (!openHeaded_) {
      size_t blank = piece.find(' ');
      open_.append(piece.substr(0, blank));
      if (blank != std::string_view::npos) {
        heads_.insert(std::move(open_));
        open_.clear();
        openHeaded_ = true;
      }
    }
    if (end == bytes.size()) break;
    // A record ends: the next begins with nothing read.
    open_.clear();
    openHeaded_ = false;
    bytes.remove_prefix(end + 1);
  }
}

bool Index::worked(std::string_view text, std::string_view call, std::string_view band, std::string_view tour) const {
  tk::Text key;
  key.append(call).append(band);
  // A record matches when its head is the key with the tour (any tour, or
  // none, when the tour is empty); a key with a blank would reach past it.
  if (key.find(' ') != std::string::npos || tour.find(' ') != std::string_view::npos)
    return journal::worked(text, call, band, tour);
  auto holds = [&](std::string_view label) { return heads_.count(key + std::string(label)) > 0; };
  if (!tour.empty()) return holds(tour);
  return holds("") || holds("Tur1") || holds("Tur2") || holds("Tur3") || holds("Tur4");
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
