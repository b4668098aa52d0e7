// SPDX-License-Identifier: GPL-3.0-or-later
#include "oracle.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

#include "qso/exchange.h"

namespace fuzz {

namespace {

// Compares the report and journal on disk with what a test driver announced, and throws a
// Violation at the first mismatch. follow() names the files and sets the baselines for a run.
// aboutToAppend() and aboutToRewrite() queue expected changes, and checkFiles() then takes a fresh
// snapshot of each file, explains its difference from the last one through those queues, and keeps
// it for the next comparison. Contacts found on disk gather in shared lists of lines and numbers,
// which checkWindow() and checkCorrections() rely on, so they belong after checkFiles().
[[noreturn]] void broken(const std::string& what) { throw Violation{what}; }

// The pieces of an appended tail: each begins with CR and holds no other
// line break.
std::vector<std::string_view> wholeLines(std::string_view tail, const char* file) {
  // The views point into the caller's buffer. "\rA\rB" gives "A" and "B", and a lone trailing CR
  // gives one empty line, which the report check then rejects as unannounced.
  std::vector<std::string_view> lines;
  while (!tail.empty()) {
    if (tail.front() != '\r') broken(std::string(file) + " grew by a piece that does not begin a line");
    tail.remove_prefix(1);
    size_t end = tail.find_first_of("\r\n");
    if (end != std::string_view::npos && tail[end] == '\n') broken(std::string(file) + " grew by a line feed");
    lines.push_back(tail.substr(0, end));
    tail.remove_prefix(std::min(end, tail.size()));
  }
  return lines;
}

}  // namespace

Seen look(const tk::Path& path) {
  Seen s;
  struct stat st;
  // A failed stat yields the default Seen, with exists false and size -1, so two looks at an
  // absent file compare equal.
  if (::stat(path.native().c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  std::ifstream in(path.native(), std::ios::binary);
  s.bytes.resize(static_cast<size_t>(st.st_size));
  in.read(s.bytes.data(), st.st_size);
  // Cut to what was really read: a file that could not be opened, or shrank after the stat, must
  // not leave zero bytes at the end.
  s.bytes.resize(static_cast<size_t>(in.gcount()));
  return s;
}

namespace {

// Text without a serial value becomes -1, which callers must keep apart from real numbers.
long long number(std::string_view digits) { return qso::serialValue(digits).value_or(-1); }

// The number that ends each record.
void addNumbers(std::string_view journal, std::set<long long>& numbers) {
  while (!journal.empty()) {
    size_t end = std::min(journal.find_first_of("\r\n"), journal.size());
    std::string_view rec = journal.substr(0, end);
    // Empty pieces, such as the one between CR and LF, hold no blank and are passed over.
    if (size_t blank = rec.rfind(' '); blank != std::string_view::npos) numbers.insert(number(rec.substr(blank + 1)));
    journal.remove_prefix(std::min(end + 1, journal.size()));
  }
}

}  // namespace

void LogOracle::follow(tk::Path report, tk::Path journal, int qsoCounter) {
  reportPath_ = std::move(report);
  journalPath_ = std::move(journal);
  counterBefore_ = qsoCounter;
  // recorded_ survives from run to run, so this mark lets contactsOfTheRun() count only what comes
  // after it.
  recordedBefore_ = recorded_.size();
  // What earlier runs composed, keyed perhaps, and never recorded.
  earlierNumbers_.clear();
  addNumbers(look(journalPath_).bytes, earlierNumbers_);
  // Without this, one unreadable journal record would make every unreadable next serial look
  // already used in checkWindow().
  earlierNumbers_.erase(-1);
}

void LogOracle::forgive(std::string_view line) {
  if (isRecorded(line)) forgiven_.emplace(line);
}

void LogOracle::aboutToRewrite(const std::string& line, const std::string& fixed) {
  rewriting_.push_back({line, fixed});
}

namespace {

// A journal record's callsign, band token and tour run together, and its number.
std::vector<std::pair<std::string_view, long long>> records(std::string_view journal) {
  std::vector<std::pair<std::string_view, long long>> r;
  while (!journal.empty()) {
    size_t end = std::min(journal.find_first_of("\r\n"), journal.size());
    std::string_view rec = journal.substr(0, end);
    size_t first = rec.find(' '), last = rec.rfind(' ');
    // With a single blank, first and last coincide and the record still splits in two. The heads
    // are views, so the journal text must outlive the result.
    if (first != std::string_view::npos) r.emplace_back(rec.substr(0, first), number(rec.substr(last + 1)));
    journal.remove_prefix(std::min(end + 1, journal.size()));
  }
  return r;
}

bool ofCall(std::string_view head, const std::string& call) {
  if (!head.starts_with(call)) return false;
  head.remove_prefix(call.size());
  for (std::string_view label : {"Tur1", "Tur2", "Tur3", "Tur4"})
    if (head.ends_with(label)) head.remove_suffix(label.size());
  // The exact comparison keeps a callsign from matching a longer one: for "Q1BC", the head
  // "Q1BC14Tur2" leaves "14" and matches, while "Q1BCD14Tur2" leaves "D14" and does not.
  return head == "7" || head == "14";
}

}  // namespace

void LogOracle::checkCorrections(long long number) const {
  Seen journal = look(journalPath_);
  for (auto [head, n] : records(journal.bytes)) {
    if (n != number) continue;
    if (deletedNumbers_.count(n) && head != "deleted")
      broken("the journal still holds a record of deleted contact " + std::to_string(n));
    if (auto it = formerCalls_.find(n); it != formerCalls_.end())
      for (const std::string& call : it->second)
        if (ofCall(head, call)) broken("the journal still holds " + call + " for contact " + std::to_string(n));
  }
  std::set<long long> numbers;
  addNumbers(journal.bytes, numbers);
  // The loop above passes when no record bears the number at all, so its presence is tested
  // separately.
  if (deletedNumbers_.count(number) && !numbers.count(number)) broken("the journal lost the number of deleted contact " + std::to_string(number));
}

void LogOracle::aboutToAppend(const std::string& line, const std::string& serial) {
  appending_.push_back({line, serial});
}

bool LogOracle::isRecorded(std::string_view line) const {
  return std::find(recorded_.begin(), recorded_.end(), line) != recorded_.end();
}

void LogOracle::checkFiles() {
  if (!following()) return;
  checkReport();
  checkJournal();
  // An announced line counts only for the check that follows it. One that never reached the disk
  // is dropped here and does not enter contactsOfTheRun().
  appending_.clear();
  if (look(reportPath_ + ".saving").exists) broken("a temporary file was left beside the report");
}

void LogOracle::reportGone(bool journalToo) {
  missing_ = true;
  // Forgetting the snapshot keeps the file's absence, and later its new inode, from being taken
  // for a violation.
  report_ = Seen();
  if (journalToo) journal_ = Seen();
}

void LogOracle::checkReport() {
  Seen now = look(reportPath_);
  if (now.sameAs(report_)) return;
  if (missing_ && !now.exists) return;
  if (report_.exists && !now.exists) broken("the report disappeared");
  // The log window wrote it again: the line it corrected is now the new
  // one, the line it deleted is gone for good.
  if (now.exists && (!report_.exists || now.inode != report_.inode))
    for (const Rewrite& r : rewriting_) {
      // A rewrite counts as done only once the old text has left the file. An entry already
      // applied as a correction is skipped later, because recorded_ then holds the new text.
      if (!isRecorded(r.line) || now.bytes.find(r.line) != std::string::npos) continue;
      long long n = -1;
      if (std::optional<qso::LoggedContact> c = qso::parseLine(r.line)) n = number(c->sentNumber);
      if (r.fixed.empty()) {
        // The line stays in recorded_, so the count of the run's contacts does not fall. deleted_
        // excuses its absence from the report.
        deleted_.insert(r.line);
        if (n >= 0) deletedNumbers_.insert(n);
        continue;
      }
      if (now.bytes.find(r.fixed) == std::string::npos) broken("the corrected line is not in the report: " + r.fixed);
      std::optional<qso::LoggedContact> was = qso::parseLine(r.line), is = qso::parseLine(r.fixed);
      if (was && is && was->call != is->call) formerCalls_[n].insert(std::string(was->call));
      // The current callsign is never a former one: correcting A to B and back to A leaves only B
      // in the set.
      if (is) formerCalls_[n].erase(std::string(is->call));
      *std::find(recorded_.begin(), recorded_.end(), r.line) = r.fixed;
      if (forgiven_.count(r.line)) forgiven_.insert(r.fixed);
      // The number may meanwhile belong to a newer line, recorded after this one was forgiven.
      // That newer entry must stay.
      if (auto it = recordedNumbers_.find(n); it != recordedNumbers_.end() && it->second == r.line) it->second = r.fixed;
    }
  auto record = [&](std::string_view line, const Append& a) {
    // Again only after the operator took the first out and no record
    // the program reads was left of it.
    auto [earlier, fresh] = recordedNumbers_.try_emplace(number(a.serial), line);
    // try_emplace leaves an existing entry untouched, so earlier->second is still the previous
    // line here. This also catches one announced line written twice, since both copies match the
    // same Append.
    if (!fresh && !forgiven_.count(earlier->second)) broken("serial number " + a.serial + " was recorded twice");
    earlier->second = line;
    // The blanks on both sides keep "012" from being found inside "1012".
    if (line.find(" " + a.serial + " ") == std::string_view::npos)
      broken("the line does not carry its serial number " + a.serial);
    recorded_.emplace_back(line);
  };
  // A save replaces the file; between saves it only grows.
  if (report_.exists && now.inode == report_.inode) {
    // The same inode means no save took place, so the old bytes must be an exact prefix of the new
    // ones.
    if (!now.bytes.starts_with(report_.bytes)) broken("the report changed before its end without a save");
    for (std::string_view line : wholeLines(std::string_view(now.bytes).substr(report_.bytes.size()), "the report")) {
      auto it = std::find_if(appending_.begin(), appending_.end(), [&](const Append& a) { return a.line == line; });
      if (it == appending_.end()) broken("the report grew by a line no recording wrote: " + std::string(line));
      record(line, *it);
    }
  } else if (missing_) {
    // Written again whole: the contact in hand follows it.
    std::string_view tail = now.bytes;
    for (const Append& a : appending_) {
      std::string piece = "\r" + a.line;
      // Only a line at the very end can be the new contact. One already recorded is left to the
      // count below.
      if (tail.ends_with(piece) && !isRecorded(a.line)) record(a.line, a);
    }
  }
  missing_ = false;
  std::map<std::string_view, int> count;
  std::string_view rest = now.bytes;
  while (!rest.empty()) {
    size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    // The keys are views into now.bytes, so the counts must be used before now is moved into
    // report_.
    if (end > 0) ++count[rest.substr(0, end)];
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // Two copies are always wrong, even of a forgiven line. No copy is accepted only for a line
  // forgiven or deleted.
  for (const std::string& line : recorded_)
    if (count[line] > 1 || (count[line] == 0 && !forgiven_.count(line) && !deleted_.count(line)))
      broken("a recorded contact is in the report " + std::to_string(count[line]) + " times: " + line);
  checkEndLine(now.bytes);
  report_ = std::move(now);
}

// A finished report, its last line the end line: the contest's robot reads
// no further than the first end line, so no contact may stand after it.
void LogOracle::checkEndLine(std::string_view report) const {
  constexpr std::string_view kEnd = "END-OF-LOG:";
  std::string_view body = report;
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.remove_suffix(1);
  // A report whose last text is a contact is still in use, so contacts after an earlier end line
  // are tolerated until a new end line closes it.
  if (!body.ends_with(kEnd)) return;
  bool ended = false;
  std::string_view rest = report;
  while (!rest.empty()) {
    size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    std::string_view line = rest.substr(0, end);
    if (ended && isRecorded(line) && !forgiven_.count(line))
      broken("a recorded contact stands after the end line: " + std::string(line));
    // Set after the test, so it affects only the lines that follow. With A, end line, B, end line,
    // a recorded B is the violation.
    ended = ended || line == kEnd;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

void LogOracle::checkJournal() {
  Seen now = look(journalPath_);
  if (now.sameAs(journal_)) return;
  if (journal_.exists) {
    if (!now.exists) broken("the journal disappeared");
    // Only the log window writes it again, whole.
    bool rewritten = !rewriting_.empty() && now.inode != journal_.inode;
    // A new inode is accepted only while an announced rewrite is pending, so rewriteDone() must
    // not come before the check that sees the new file.
    if (now.inode != journal_.inode && !rewritten) broken("the journal was replaced");
    if (!rewritten && !now.bytes.starts_with(journal_.bytes)) broken("the journal changed before its end");
    if (!rewritten) {
      // Two blanks mean at least three fields; a record with fewer was written only in part.
      for (std::string_view record : wholeLines(std::string_view(now.bytes).substr(journal_.bytes.size()), "the journal"))
        if (std::count(record.begin(), record.end(), ' ') < 2) broken("a journal record was cut short");
    }
  }
  journal_ = std::move(now);
}

void LogOracle::checkWindow(int qsoCounter, const std::string& nextSerial) const {
  // A counter that moved back turns into a huge unsigned value and cannot match. From 5 to 7,
  // exactly two new contacts are needed.
  if (static_cast<size_t>(qsoCounter - counterBefore_) != contactsOfTheRun())
    broken("the counter moved from " + std::to_string(counterBefore_) + " to " + std::to_string(qsoCounter) + " with " +
           std::to_string(contactsOfTheRun()) + " contacts put on disk");
  long long next = number(nextSerial);
  if (earlierNumbers_.count(next))
    broken("the next contact would go out with serial number " + nextSerial + ", composed by an earlier run, again");
  // This map spans all runs followed by this oracle, so numbers recorded before the current run
  // are refused too.
  auto it = recordedNumbers_.find(next);
  // A contact the operator took out of the report leaves its number used
  // only where the journal holds it (above).
  if (it != recordedNumbers_.end() && !forgiven_.count(it->second))
    broken("the next contact would go out with serial number " + nextSerial + " again");
}

}  // namespace fuzz
