// SPDX-License-Identifier: GPL-3.0-or-later
#include "logtable/log_window.h"

#include <algorithm>
#include <optional>

#include "app/program.h"
#include "cluster/band_map.h"
#include "editor/editor_window.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"
#include "tour/tour_window.h"

namespace logtable {

const std::array<const char*, kColumns> kHeadings = {"Sent nr", "UT",       "Band",    "Callsign", "RST rcvd",
                                                     "Nr rcvd", "Sfx rcvd", "RST sent", "Sfx sent"};

bool editable(int column) {
  return column == Call || column == RxRst || column == RxNumber || column == RxSuffix || column == SentRst;
}

namespace {

bool letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string checkValue(int column, std::string_view typed, std::string& why) {
  const std::string v = tk::upperAscii(tk::trim(typed));
  const std::string shown = "\"" + std::string(typed) + "\": ";
  switch (column) {
    case Call:
      // A callsign has a prefix with a digit and letters; "/" joins its parts.
      if (v.empty() || v.size() > 13 || !std::all_of(v.begin(), v.end(), [](char c) { return letter(c) || digit(c) || c == '/'; }) ||
          std::none_of(v.begin(), v.end(), letter) || std::none_of(v.begin(), v.end(), digit) || v.front() == '/' ||
          v.back() == '/') {
        why = "Callsign " + shown + "letters and digits, parts joined by \"/\".";
        return {};
      }
      return v;
    case RxRst:
    case SentRst:
      if (v.size() != 3 || !qso::allDigits(v)) {
        why = "RST " + shown + "three digits.";
        return {};
      }
      return v;
    case RxNumber: {
      std::optional<long long> n = qso::allDigits(v) ? qso::serialValue(v) : std::nullopt;
      if (!n || *n < 1 || *n > qso::kMaxSerial) {
        why = "Number " + shown + "a whole number from 1 to " + std::to_string(qso::kMaxSerial) + ".";
        return {};
      }
      return qso::completeReceivedNumber(std::to_string(*n));
    }
    case RxSuffix:
      // What a station sends is the suffix of a callsign: letters, a digit
      // or "/" may come with them (QRP, BCD/P, BCD/1).
      if (v.empty() || v.size() > 8 || !std::all_of(v.begin(), v.end(), [](char c) { return letter(c) || digit(c) || c == '/'; }) ||
          std::none_of(v.begin(), v.end(), [](char c) { return letter(c) || digit(c); })) {
        why = "Suffix " + shown + "up to 8 letters, digits or \"/\".";
        return {};
      }
      return v;
    default:
      why = std::string(kHeadings[static_cast<size_t>(column)]) + " went over the air and stays as it is.";
      return {};
  }
}

namespace {

// Calls each record of the journal (the bytes between its line breaks) and
// joins what it gives back with the breaks as they were.
template <class F>
std::string eachRecord(std::string_view journal, F&& fn) {
  std::string r;
  r.reserve(journal.size() + 64);
  while (true) {
    size_t end = std::min(journal.find_first_of("\r\n"), journal.size());
    r += fn(journal.substr(0, end));
    if (end == journal.size()) break;
    r += journal[end];
    journal.remove_prefix(end + 1);
  }
  return r;
}

std::string_view numberOf(std::string_view rec) {
  size_t blank = rec.rfind(' ');
  return blank == std::string_view::npos ? std::string_view() : rec.substr(blank + 1);
}

// The record carries sent number `number`: by value, as carrying on reads
// it, so "5" of a line changed by hand is the journal's "005".
bool ofNumber(std::string_view rec, std::string_view number) {
  std::optional<long long> n = qso::serialValue(numberOf(rec));
  return n && n == qso::serialValue(number);
}

// The callsign of a record's head (callsign, band token, tour label); nothing
// when it names no band. "14" is looked for first: no band ends in "4", so a
// callsign ending in "1" on 14 reads right.
std::optional<std::string_view> callOf(std::string_view rec) {
  std::string_view head = rec.substr(0, std::min(rec.find(' '), rec.size()));
  for (std::string_view label : {"Tur1", "Tur2", "Tur3", "Tur4"})
    if (head.ends_with(label)) {
      head.remove_suffix(label.size());
      break;
    }
  for (std::string_view band : {"14", "7"})
    if (head.ends_with(band)) return head.substr(0, head.size() - band.size());
  return std::nullopt;
}

}  // namespace

std::string renamedInJournal(std::string_view journal, std::string_view number, std::string_view from,
                             std::string_view to) {
  return eachRecord(journal, [&](std::string_view rec) {
    std::optional<std::string_view> call = ofNumber(rec, number) ? callOf(rec) : std::nullopt;
    if (!call || *call != from) return std::string(rec);
    return std::string(to) + std::string(rec.substr(call->size()));
  });
}

std::string deletedInJournal(std::string_view journal, std::string_view number) {
  return eachRecord(journal, [&](std::string_view rec) {
    if (rec.empty() || !ofNumber(rec, number)) return std::string(rec);
    // The UT stays, for whoever reads the journal by hand.
    size_t first = rec.find(' ');
    return std::string(kDeletedMark) + std::string(rec.substr(first));
  });
}

}  // namespace logtable

using namespace logtable;

LogWindow::LogWindow(Program& program)
    : tk::Form(program.app, "LogWindow"), tick(addTimer("tick")), program_(program) {
  setCaption("Log");
  // Beside the QSO window; the view moves it where the screen has room.
  // Wide enough for all nine columns without scrolling.
  geometry = {850, 71, 760, 600};
  font = {13, false};
  // The table takes the keys itself; the QSO window stays the program's
  // active window, so closing the table gives its box the keyboard back.
  neverActive = true;
  tick.interval = 1000;
  tick.enabled = false;
  // An editor's save replaces the report: seen within a second.
  tick.onTimer = [this] { follow(); };
  onFunctionKey = [this](int n) {
    if (n != 11) return false;
    toggle();
    return true;
  };
  onEscape = [this] {
    toggle();
    return true;
  };
  onClose = [this] { tick.enabled = false; };
}

void LogWindow::attach() {
  TForm2& qso = program_.Form2;
  qso.onFunctionKey = [this, earlier = std::move(qso.onFunctionKey)](int n) {
    if (n != 11) return earlier && earlier(n);
    toggle();
    return true;
  };
  // The number box moves on with each recording: the new row shows at once.
  qso.Edit9.onChange = [this, earlier = std::move(qso.Edit9.onChange)] {
    if (earlier) earlier();
    if (visible()) follow();
  };
}

void LogWindow::toggle() {
  if (visible()) {
    hide();
    tick.enabled = false;
    return;
  }
  follow();
  showInactive();
  tick.enabled = true;
}

LogWindow::Row LogWindow::readRow(size_t begin, size_t end, int line) const {
  Row r;
  r.begin = begin;
  r.end = end;
  r.line = line;
  std::string_view text = std::string_view(report_).substr(begin, end - begin);
  if (std::optional<qso::LoggedContact> c = qso::parseLine(text)) {
    r.composed = true;
    r.cells = {std::string(c->sentNumber), std::string(c->time),  std::string(c->band),
               std::string(c->call),       std::string(c->rxRst), std::string(c->rxNumber),
               std::string(c->rxSuffix),   std::string(c->sentRst), std::string(c->sentSuffix)};
  } else if (std::optional<qso::SentPart> sent = qso::readSent(text, program_.Form1.Edit1.text())) {
    // Changed by hand past the layout: shown as far as it reads.
    r.cells[SentNumber] = qso::sentNumber(static_cast<int>(std::min<long long>(sent->number, qso::kMaxSerial)));
    r.cells[Call] = sent->call;
  } else {
    r.cells[Call] = std::string(text.substr(4));
  }
  return r;
}

void LogWindow::readRows(size_t from, int line) {
  std::string_view all = report_;
  while (from < all.size()) {
    size_t end = from + tk::lineBreak(all.substr(from));
    lastLine_ = from;
    lastLineNumber_ = line;
    if (all.substr(from, end - from).starts_with("QSO:")) rows_.push_back(readRow(from, end, line));
    if (end == all.size()) break;
    from = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++line;
    if (from == all.size()) {
      // A line break at the end: the next line starts there, empty.
      lastLine_ = from;
      lastLineNumber_ = line;
    }
  }
}

void LogWindow::follow() {
  tk::Path path = program_.Form1.Edit6.text().empty() ? tk::Path() : program_.Form1.reportPath();
  tk::FileSystem& fs = app().files();
  if (path == path_ && (path.text().empty() || fs.untouchedSince(path, mark_))) return;
  std::string bytes;
  bool whole = true;
  tk::FileMark mark = path == path_ ? mark_ : tk::FileMark();
  try {
    if (!path.text().empty()) whole = fs.readSince(path, mark, bytes);
  } catch (const tk::IoError&) {
    // Gone or unreadable for now: the table keeps what it showed.
    return;
  }
  path_ = path;
  mark_ = std::move(mark);
  if (whole) {
    if (watcher_) watcher_->beginReset();
    report_ = std::move(bytes);
    rows_.clear();
    lastLine_ = 0;
    lastLineNumber_ = 1;
    readRows(0, 1);
    if (watcher_) watcher_->endReset();
    return;
  }
  if (bytes.empty()) return;
  // The last line may go on in what was appended: it is read again. The
  // writers begin each line with its break, which leaves it as it was.
  size_t from = lastLine_;
  int line = lastLineNumber_;
  const size_t old = report_.size();
  const bool ended = old > 0 && (report_.back() == '\r' || report_.back() == '\n');
  report_ += bytes;
  if (!ended && old > 0 && (bytes.front() == '\r' || bytes.front() == '\n')) {
    from = old + (report_.compare(old, 2, "\r\n") == 0 ? 2 : 1);
    ++line;
    lastLine_ = from;
    lastLineNumber_ = line;
  } else if (!rows_.empty() && rows_.back().begin == from) {
    if (watcher_) watcher_->beginRemove(rows_.size() - 1);
    rows_.pop_back();
    if (watcher_) watcher_->endRemove();
  }
  std::vector<Row> before = std::move(rows_);
  rows_.clear();
  readRows(from, line);
  std::vector<Row> added = std::move(rows_);
  rows_ = std::move(before);
  if (added.empty()) return;
  if (watcher_) watcher_->beginAppend(rows_.size(), rows_.size() + added.size() - 1);
  for (Row& r : added) rows_.push_back(std::move(r));
  if (watcher_) watcher_->endAppend();
}

void LogWindow::restore() {
  // A report gone since the table read it is made again from what the
  // program wrote and read, never from the table's older copy.
  TForm1& station = program_.Form1;
  if (!station.restoreReport()) return;
  follow();
  station.sayReportRestored();
}

std::string LogWindow::lineOf(size_t row) const {
  if (row >= rows_.size()) return {};
  return report_.substr(rows_[row].begin, rows_[row].end - rows_[row].begin);
}

std::string LogWindow::refusal(size_t row) {
  if (program_.Form3.unsaved()) return "Save or hide the report editor first.";
  // The row the operator chose, as the table showed it.
  const std::string shown = lineOf(row);
  restore();
  follow();
  if (row >= rows_.size()) return "That contact is no longer in the report.";
  if (lineOf(row) != shown) return "The report changed meanwhile: the table shows it now. Nothing written.";
  if (!rows_[row].composed)
    return "Line " + std::to_string(rows_[row].line) + " is not in the layout of a composed contact. Correct it in the report editor.";
  return {};
}

std::string LogWindow::edit(size_t row, int column, std::string_view typed) {
  if (std::string why = refusal(row); !why.empty()) return why;
  std::string why;
  std::string value = checkValue(column, typed, why);
  if (value.empty()) return why + " Nothing written.";
  const Row& r = rows_[row];
  if (r.cells[static_cast<size_t>(column)] == value) return {};
  std::array<std::string, kColumns> cells = r.cells;
  cells[static_cast<size_t>(column)] = value;
  std::string_view text = std::string_view(report_).substr(r.begin, r.end - r.begin);
  qso::LoggedContact was = *qso::parseLine(text);
  qso::LineFields f;
  f.band = was.band;
  f.date = was.date;
  f.time = was.time;
  f.ownCall = was.ownCall;
  f.sentRst = cells[SentRst];
  f.sentNumber = was.sentNumber;
  f.sentSuffix = was.sentSuffix;
  f.call = cells[Call];
  f.rxRst = cells[RxRst];
  f.rxNumber = cells[RxNumber];
  f.rxSuffix = cells[RxSuffix];
  std::string bytes = report_.substr(0, r.begin) + qso::composeLine(f) + report_.substr(r.end);
  const std::string oldCall = r.cells[Call], number = r.cells[SentNumber];
  const bool newest = row + 1 == rows_.size();
  JournalChange journal;
  if (column == Call)
    journal = [&](const std::string& old) { return renamedInJournal(old, number, oldCall, value); };
  write(std::move(bytes), journal, row, false);
  // The next contact sends the suffix of the station just worked: while
  // nothing of it was composed, the corrected callsign's.
  TForm2& qso = program_.Form2;
  if (column == Call && newest && qso.Edit11.text().empty() && qso.Edit10.text() == qso::SuffixOf(oldCall))
    qso.Edit10.setText(qso::SuffixOf(value));
  return {};
}

std::string LogWindow::deleteQuestion(size_t row) const {
  const Row& r = rows_.at(row);
  return "Delete the contact " + r.cells[SentNumber] + " with " + r.cells[Call] + " at " + r.cells[Ut] +
         "? Its number " + r.cells[SentNumber] + " is not sent again.";
}

std::string LogWindow::remove(size_t row) {
  if (program_.Form3.unsaved()) return "Save or hide the report editor first.";
  const std::string shown = lineOf(row);
  restore();
  follow();
  if (row >= rows_.size()) return "That contact is no longer in the report.";
  if (lineOf(row) != shown) return "The report changed meanwhile: the table shows it now. Nothing deleted.";
  const Row& r = rows_[row];
  // The line goes with the line break before it; a first line takes the
  // one after it.
  size_t begin = r.begin, end = r.end;
  if (begin > 0)
    begin -= begin >= 2 && report_.compare(begin - 2, 2, "\r\n") == 0 ? 2 : 1;
  else if (end < report_.size())
    end += report_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
  std::string bytes = report_.substr(0, begin) + report_.substr(end);
  // The number stays taken: carrying on reads it from the journal.
  const std::string number = r.cells[SentNumber], ut = r.cells[Ut];
  JournalChange journal;
  if (!number.empty())
    journal = [&](const std::string& old) {
      std::string marked = deletedInJournal(old, number);
      // A contact whose record never reached the journal: its number goes in all the same.
      if (marked == old) marked += "\r" + std::string(kDeletedMark) + " " + ut + " " + number;
      return marked;
    };
  write(std::move(bytes), journal, row, true);
  return {};
}

void LogWindow::write(std::string bytes, const JournalChange& change, size_t row, bool removed) {
  tk::FileSystem& fs = app().files();
  tk::Path path = program_.Form1.reportPath();
  tk::Path journalPath = program_.Form1.journalPath();
  // The journal first, then the report; should the report fail, the journal
  // goes back, so the two never disagree. A journal deleted meanwhile is
  // made again from what this run knows of it before it is changed:
  // changing nothing instead would leave the old records to come back with
  // it later.
  std::optional<std::string> oldJournal;
  if (change) {
    std::optional<long> restored = program_.Form2.restoreJournal();
    std::string old = fs.readAll(journalPath);
    replaceReport(fs, journalPath, change(old));
    oldJournal = std::move(old);
    if (restored) program_.Form2.sayJournalRestored(*restored);
  }
  try {
    mark_ = replaceReport(fs, path, bytes);
  } catch (...) {
    if (oldJournal) {
      try {
        replaceReport(fs, journalPath, *oldJournal);
      } catch (const std::exception&) {
        // The report's error is the one the operator needs to hear.
      }
      program_.Form2.readJournal();
    }
    throw;
  }
  path_ = path;
  // What the program writes again should the report go missing.
  program_.Form1.reportRecord.reset(bytes);
  // The rows after it move by what the line gained or lost.
  const long long delta = static_cast<long long>(bytes.size()) - static_cast<long long>(report_.size());
  report_ = std::move(bytes);
  if (removed) {
    if (watcher_) watcher_->beginRemove(row);
    rows_.erase(rows_.begin() + static_cast<long>(row));
  } else {
    rows_[row] = readRow(rows_[row].begin, static_cast<size_t>(static_cast<long long>(rows_[row].end) + delta),
                         rows_[row].line);
  }
  for (size_t i = removed ? row : row + 1; i < rows_.size(); ++i) {
    rows_[i].begin = static_cast<size_t>(static_cast<long long>(rows_[i].begin) + delta);
    rows_[i].end = static_cast<size_t>(static_cast<long long>(rows_[i].end) + delta);
    if (removed) --rows_[i].line;
  }
  size_t lastBreak = report_.find_last_of("\r\n");
  lastLine_ = lastBreak == std::string::npos ? 0 : lastBreak + 1;
  if (removed) --lastLineNumber_;
  if (watcher_) {
    if (removed)
      watcher_->endRemove();
    else
      watcher_->rowChanged(row);
  }
  syncReplaced(fs, path);
  if (oldJournal) {
    syncReplaced(fs, journalPath);
    program_.Form2.readJournal();
    program_.tourWindow.journalReplaced();
    program_.bandMap.journalReplaced();
  }
  // An editor open on the report shows it as it is now.
  if (program_.Form3.visible()) program_.Form3.FormActivate();
}
