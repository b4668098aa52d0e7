// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log window: every contact of the report's "QSO:" lines as a row, and
// the corrections an operator makes there written back exactly. A contact's
// line is composed again by the QSO window's composer; every other byte of
// the report stays. The repeat journal follows, so the repeat warning, the
// tour window and the partial check see the correction too. A deleted
// contact's number stays in the journal, marked deleted: carrying on never
// sends it again.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/files.h"
#include "toolkit/form.h"

class Program;

namespace logtable {

enum Column { SentNumber, Ut, Band, Call, RxRst, RxNumber, RxSuffix, SentRst, SentSuffix, kColumns };
extern const std::array<const char*, kColumns> kHeadings;

// What went over the air stays: the sent number, UT, band and sent suffix.
bool editable(int column);

// The value as the QSO window's entry would hold it (upper case, the number
// with its leading zeros); empty with `why` set when entry would refuse it.
std::string checkValue(int column, std::string_view typed, std::string& why);

// A journal record marked deleted: it keeps the number, so carrying on
// never sends it again, and it names no station.
constexpr std::string_view kDeletedMark = "deleted";

// The journal with the records of sent number `number` worked as `from` now
// carrying `to`; every other byte stays. Both bands: a contact composed on
// one band and recorded on the other left a record on each.
std::string renamedInJournal(std::string_view journal, std::string_view number, std::string_view from,
                             std::string_view to);
// The journal with every record of sent number `number` marked deleted.
std::string deletedInJournal(std::string_view journal, std::string_view number);

}  // namespace logtable

class LogWindow : public tk::Form {
 public:
  explicit LogWindow(Program& program);

  struct Row {
    size_t begin = 0, end = 0;  // the line's bytes in the report
    int line = 0;               // its line number, from 1
    bool composed = false;      // in the composer's layout: it can be corrected
    std::array<std::string, logtable::kColumns> cells;
  };

  // Told of every change of the rows, before and after it, so a table over
  // them can keep its place.
  struct Watcher {
    virtual ~Watcher() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginAppend(size_t /*first*/, size_t /*last*/) {}
    virtual void endAppend() {}
    virtual void beginRemove(size_t /*row*/) {}
    virtual void endRemove() {}
    virtual void rowChanged(size_t /*row*/) {}
  };
  void watch(Watcher* w) { watcher_ = w; }

  tk::Timer& tick;

  // Takes F11 of the QSO window and its recordings; once every window exists.
  void attach();
  // F11: shows or hides the window.
  void toggle();
  // Reads what the report gained since, or the whole when it was replaced.
  void follow();

  const std::vector<Row>& rows() const { return rows_; }
  const std::string& report() const { return report_; }

  // The refusal shown to the operator, empty when the value was written (or
  // was the same). A failed write throws as the editor's save does.
  std::string edit(size_t row, int column, std::string_view typed);
  // The question that names the contact, asked before remove.
  std::string deleteQuestion(size_t row) const;
  std::string remove(size_t row);

 private:
  // The rows of the lines from byte `from` on.
  void readRows(size_t from, int line);
  Row readRow(size_t begin, size_t end, int line) const;
  // The row's line as the report holds it; empty past the last row.
  std::string lineOf(size_t row) const;
  // A report that went missing is written again first.
  void restore();
  // Why the log cannot be corrected now; empty when it can.
  std::string refusal(size_t row);
  // The journal's bytes as the change leaves them; none: the journal stays.
  using JournalChange = std::function<std::string(const std::string&)>;
  // The report replaced by `bytes` (row `row` corrected or removed) and the
  // journal changed by `change`, both or neither; the windows that show
  // either follow.
  void write(std::string bytes, const JournalChange& change, size_t row, bool removed);

  Program& program_;
  Watcher* watcher_ = nullptr;
  tk::Path path_;
  tk::FileMark mark_;
  std::string report_;
  std::vector<Row> rows_;
  // Where the last line begins: appends may still reach it.
  size_t lastLine_ = 0;
  int lastLineNumber_ = 1;
};
