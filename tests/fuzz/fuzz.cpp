// SPDX-License-Identifier: GPL-3.0-or-later
// Random-event driver of the whole model: an operator who presses anything in
// any window, a clock that runs on, a disk that fails, and a program that is
// killed and started again on the same folder. After every event the log
// files are checked (see oracle.h).
//
//   ravnik_fuzz [--seed N] [--events N] [--trace]
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "cluster/band_map.h"
#include "cluster/spots.h"
#include "editor/editor_window.h"
#include "fakes.h"
#include "journal/repeat.h"
#include "logtable/log_window.h"
#include "oracle.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/keys.h"
#include "tour/tour_window.h"

namespace fuzz {

using testing_support::FakeClock;
using testing_support::FakePlatform;
using testing_support::FaultyFiles;
using Op = tk::FileSystem::Op;

// The process dies here: like Violation, no handler catches it.
struct Killed {};

// Failing file system that also lets the driver see each operation first.
class Files : public FaultyFiles {
 public:
  std::function<void(Op, const tk::Text&)> onOperation;
  // A program whose lock failed goes on unguarded rather than without a log.
  long lockFailures = 0;

 protected:
  int fault(Op op, const tk::Text& path) override {
    if (onOperation) onOperation(op, path);
    int err = FaultyFiles::fault(op, path);
    if (op == Op::Lock && err) ++lockFailures;
    return err;
  }
};

// Message boxes that run the driver's code while they are open.
class Dialogs : public tk::Dialogs {
 public:
  std::function<void()> whileOpen;
  std::function<bool()> answer;
  long shown = 0;
  void show(const tk::Text&, tk::MsgKind, const tk::Text&) override {
    ++shown;
    if (whileOpen) whileOpen();
  }
  bool ask(const tk::Text&, const tk::Text&) override {
    ++shown;
    if (whileOpen) whileOpen();
    return answer();
  }
};

class Driver {
 public:
  Driver(unsigned long long seed, bool trace)
      : rng_(seed), trace_(trace), dir_(testing_support::makeTempDir()), platform_(dir_) {
    files_.onOperation = [this](Op op, const tk::Text& path) { onOperation(op, path); };
    dialogs_.whileOpen = [this] { whileBoxOpen(); };
    // Mostly Yes, the default button: carry on with today's log.
    dialogs_.answer = [this] { return chance(0.8); };
    setClock();
    testing_support::writeFile(dir_ + "/calls.txt", "Q1BCD\nQQ1BC\nR1AA\nQ2XYZ\n");
    // Settings may name what is no file to read: none of them may hold the window.
    ::mkfifo((dir_ + "/calls.fifo").c_str(), 0600);
  }
  ~Driver() {
    program_.reset();
    std::filesystem::remove_all(dir_);
  }

  void run(long events) {
    for (event_ = 0; event_ < events; ++event_) {
      if (!program_ || program_->app.terminated()) restart();
      try {
        step();
        follow();
        oracle_.checkFiles();
        if (program_) oracle_.checkWindow(program_->QsoCounter - f2().skippedNumbers(), f2().Edit9.text());
        if (program_) checkDaySequence(*program_, runs_);
        if (program_) checkIndexes();
      } catch (const Killed&) {
        note("killed");
        follow();
        oracle_.checkFiles();
        oracle_.rewriteDone();
        program_.reset();
      }
    }
    std::printf("%ld events, %ld runs, %ld contacts, %ld message boxes, %ld kills, %ld log window writes\n", events,
                runs_, contacts_ + static_cast<long>(oracle_.contactsOfTheRun()), dialogs_.shown, kills_, corrections_);
  }

  const std::deque<std::string>& lastEvents() const { return trail_; }
  // The report and the journal as the last check saw them, one line a line.
  std::string report() const { return lines(oracle_.report().bytes); }
  std::string journal() const { return lines(oracle_.journal().bytes); }
  long event() const { return event_; }

 private:
  static std::string lines(std::string r) {
    for (char& c : r)
      if (c == '\r') c = '\n';
    return r;
  }

  // ---- Randomness.
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <class T>
  T& pickOf(const std::vector<T*>& v) {
    return *v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
  }

  char randomKey() {
    static const std::string others = "-/$?.+*";
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        return static_cast<char>((chance(0.5) ? 'a' : 'A') + pick(26));
      case 3:
        return static_cast<char>('0' + pick(10));
      case 4:
        return tk::kEnter;
      case 5:
        return tk::kSpace;
      case 6:
        return tk::kBackspace;
      case 7:
        return static_cast<char>(0xC0 + pick(64));  // Cyrillic
      default:
        return others[static_cast<size_t>(pick(static_cast<int>(others.size())))];
    }
  }

  std::string randomPaste() {
    static const std::string controls("\r\n\t\x01\x7f\0", 6);
    std::string s;
    for (int n = pick(12); n > 0; --n) {
      char c = randomKey();
      if (c == tk::kEnter || c == tk::kBackspace || chance(0.2)) c = controls[static_cast<size_t>(pick(6))];
      s += c;
    }
    return s;
  }

  // ---- The program.
  tk::Application& app() { return program_->app; }
  TForm1& f1() { return program_->Form1; }
  TForm2& f2() { return program_->Form2; }
  TForm3& f3() { return program_->Form3; }

  void note(const std::string& what) {
    if (trace_) std::printf("%ld %s\n", event_, what.c_str());
    trail_.push_back(std::to_string(event_) + " " + what);
    if (trail_.size() > 40) trail_.pop_front();
  }

  void restart() {
    if (program_) note("restart");
    program_.reset();
    // The log of the run before, unless the last run carried on with it, is
    // never touched by a later run (a folder whose files were never made is
    // free for it).
    if (previous_.following()) {
      for (auto [path, before] : {std::pair{previous_.reportPath(), previous_.report()},
                                  std::pair{previous_.journalPath(), previous_.journal()}})
        if (before.exists && look(path).bytes != before.bytes)
          throw Violation{"a later run changed the log of an earlier one: " + path.text()};
      if (previous_.reportPath().folder() != oracle_.reportPath().folder())
        std::filesystem::remove_all(previous_.reportPath().folder().native());
      previous_ = LogOracle();
    }
    contacts_ += static_cast<long>(oracle_.contactsOfTheRun());
    // A report that went while the program could not write it again is no
    // log to carry on with: the next run starts its own.
    if (oracle_.following() && !oracle_.reportMissing()) {
      ::chmod(oracle_.reportPath().native().c_str(), 0644);
      previous_ = oracle_;
    }
    oracle_ = LogOracle();
    files_.faults.clear();
    lockFailuresBefore_ = files_.lockFailures;
    killIn_ = 0;
    program_ = std::make_unique<Program>(tk::Services{dialogs_, clock_, files_, platform_});
    // A short callsign list: the system's is large and tells nothing about the log.
    static const char* lists[] = {"/calls.txt", "/calls.txt", "/calls.fifo", "/dev/zero", ""};
    std::string list = lists[pick(static_cast<int>(std::size(lists)))];
    program_->tourWindow.callListPath = tk::Path::native(list.starts_with("/dev") ? list : dir_ + list);
    ++runs_;
    // A restart script carries on by name.
    if (previous_.following() && chance(0.2)) {
      tk::Text message;
      bool carried = f1().continueLog(previous_.reportPath().folder(), message);
      note(carried ? "continued by name" : "not continued by name: " + message);
    }
  }

  // Another copy of the program on the same folders while this one runs: it
  // never takes the log this one holds, and it leaves it as it was.
  void secondCopy() {
    // A program whose log could not be made holds nothing; a callsign
    // typed with blanks around it names a folder of its own.
    if (!oracle_.following() || files_.lockFailures != lockFailuresBefore_ || !look(oracle_.reportPath()).exists ||
        !oracle_.reportPath().folder().text().starts_with(tk::Path(dir_).text() + "/" + f1().Edit1.text() + "_"))
      return;
    note("second copy");
    secondCopy_ = true;
    tk::Text folder;
    {
      Program second(tk::Services{dialogs_, clock_, files_, platform_});
      tk::Text message;
      if (second.Form1.continueLog(oracle_.reportPath().folder(), message))
        throw Violation{"a second program carried on with the log the first holds"};
      // The same station: today's newest log of this callsign is the one held.
      second.Form1.Edit1.setText(f1().Edit1.text());
      second.app.click(second.Form1.Button1);
      folder = second.Form1.Edit6.text();
      note("second copy's log " + folder);
      if (folder == f1().Edit6.text()) throw Violation{"a second program took the log the first holds"};
      second.app.selectItem(second.Form2.ListBox1, 1);
      // Keyed only, or the whole contact: either takes a number of the day's sequence.
      for (char k : std::string(chance(0.3) ? "q9zz\r" : "q9zz\r599\r1\rzz\r599\r\r"))
        if (tk::Control* c = second.app.focused()) second.app.keyPress(*c, k);
      const long copy = -(++copies_);
      if (second.Form2.takenNumber() == 0) keyNumber(second, copy);
      checkDaySequence(second, copy);
    }
    secondCopy_ = false;
    oracle_.checkFiles();
    if (!folder.empty() && tk::Path(folder) != oracle_.reportPath().folder() &&
        (!previous_.following() || tk::Path(folder) != previous_.reportPath().folder()))
      std::filesystem::remove_all(tk::Path(folder).native());
  }

  // The log files are known once "Generate " has stored the folder.
  void follow() {
    if (!program_ || oracle_.following() || f1().Edit6.text().empty()) return;
    if (previous_.reportPath() == f1().reportPath()) {
      oracle_ = std::exchange(previous_, LogOracle());
      note("carrying on");
    }
    oracle_.follow(f1().reportPath(), f1().journalPath(), program_->QsoCounter - f2().skippedNumbers());
    note("log " + f1().Edit6.text());
  }

  void onOperation(Op op, const tk::Text& path) {
    if (secondCopy_) return;
    if (killIn_ > 0 && --killIn_ == 0) {
      ++kills_;
      throw Killed{};
    }
    if (op == Op::Write && program_ && oracle_.following() && path == oracle_.reportPath().text())
      oracle_.aboutToAppend(f2().Edit11.text(), f2().Edit9.text());
  }

  // A message box is open: the clock ticks on, the process may die.
  void whileBoxOpen() {
    if (!program_ || boxDepth_ > 2 || secondCopy_) return;
    ++boxDepth_;
    oracle_.checkFiles();
    for (int n = chance(0.3) ? 1 + pick(3) : 0; n > 0; --n) {
      tick();
      oracle_.checkFiles();
    }
    --boxDepth_;
    if (chance(0.005)) {
      ++kills_;
      throw Killed{};
    }
  }

  // ---- The clock: local time from a moving count of seconds.
  void setClock() {
    std::tm tm{};
    time_t t = static_cast<time_t>(seconds_);
    gmtime_r(&t, &tm);
    clock_.time = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  void tick() {
    tk::DateTime before = clock_.utc();
    seconds_ += chance(0.01) ? pick(24 * 3600) : pick(90);
    setClock();
    app().tick(f2().Timer1);
    checkUt(before);
    if (!program_->tourWindow.visible()) return;
    app().tick(program_->tourWindow.tick);
    checkTourWindow();
  }

  // ---- What the indexes answer against a plain scan of what they index.
  void checkIndexes() {
    TForm2& qso = f2();
    const journal::Index& index = qso.journalIndex();
    const tk::Text& journal = qso.Edit12.text();
    if (index.size() != journal.size())
      throw Violation{"the repeat index read " + std::to_string(index.size()) + " bytes of a journal text of " +
                      std::to_string(journal.size())};
    // No band chosen yet: the check then picks one, any will do here.
    tk::Text band = qso.ListBox1.itemIndex() < 0 ? "14" : tk::trim(qso.bandToken());
    tk::Text call = tk::trim(qso.Call.text());
    // A UT box that holds no number stops the check before it looks.
    int ut = 0;
    if (tk::tryToInt(qso.Edit3.text(), ut)) {
      tk::Text tour = tk::trim(qso.tourLabel());
      for (const tk::Text& c : {call, tk::upperAscii(call)})
        if (index.worked(journal, c, band, tour) != journal::worked(journal, c, band, tour))
          throw Violation{"the repeat index and the journal differ on " + c + band + tour};
    }
    const TourWindow& tours = program_->tourWindow;
    const tour::Log& log = tours.log();
    tk::Text typed = tk::upperAscii(call);
    for (size_t n = 1; n <= std::min<size_t>(typed.size(), 6); ++n)
      if (tours.partialMatches(typed.substr(0, n)) !=
          tour::partialMatches(typed.substr(0, n), log.calls(), tours.callList(), TourWindow::kMatches))
        throw Violation{"the partial check's index and the callsign texts differ on " + typed.substr(0, n)};
    for (int b = 0; b < tour::kBands; ++b)
      for (int t = 0; t < tour::kTours; ++t)
        if (log.count(b, t) != log.countByScan(b, t) || log.notYet(b, t) != log.notYetByScan(b, t))
          throw Violation{"the tour log's kept figures of band " + std::to_string(b) + " tour " +
                          std::to_string(t + 1) + " differ from its contacts"};
    for (int now : {-1, 0, 29, 400, 1439, 1470, 99 * 60 + 99})
      if (log.rateWithin(30, now) != log.rateWithinByScan(30, now))
        throw Violation{"the tour log's rate at minute " + std::to_string(now) + " differs from its contacts"};
  }

  // After a tick the open tour window shows what its contacts give.
  void checkTourWindow() {
    const TourWindow& tours = program_->tourWindow;
    const tour::Log& log = tours.log();
    for (int b = 0; b < tour::kBands; ++b)
      for (int t = 0; t < tour::kTours; ++t)
        if (tours.counts[b][t]->caption() != std::to_string(log.countByScan(b, t)))
          throw Violation{"the tour window shows " + tours.counts[b][t]->caption() + " contacts where its log holds " +
                          std::to_string(log.countByScan(b, t))};
    int ut = 0;
    int current = tk::tryToInt(f2().Edit3.text(), ut) ? tour::tourOf(ut) : -1;
    int band = f2().ListBox1.itemIndex() < 0 ? -1 : tour::bandOf(f2().ListBox1.selectedItem());
    if (tours.notYetList.items() != log.notYetByScan(band, current))
      throw Violation{"the tour window's not-yet list differs from its log"};
  }

  // ---- What the operator can reach: visible controls of visible forms.
  std::vector<tk::Form*> visibleForms() {
    std::vector<tk::Form*> v;
    for (tk::Form* f : app().forms())
      if (f->visible()) v.push_back(f);
    return v;
  }
  template <class C>
  std::vector<C*> visible(tk::Kind kind) {
    std::vector<C*> v;
    for (tk::Form* f : visibleForms())
      for (auto& c : f->controls())
        if (c->visible() && c->kind() == kind) v.push_back(static_cast<C*>(c.get()));
    return v;
  }
  std::vector<tk::Control*> focusable() {
    std::vector<tk::Control*> v;
    for (tk::Form* f : visibleForms())
      for (auto& c : f->controls())
        if (c->visible() && c->kind() != tk::Kind::Label && c->kind() != tk::Kind::Image) v.push_back(c.get());
    return v;
  }

  // ---- Events.
  void step() {
    // Composed, perhaps keyed with F2, and the program dies before "Записать".
    if (app().focused() == &f2().Button1 && chance(0.02)) {
      ++kills_;
      note("killed before recording");
      throw Killed{};
    }
    if (!pending_.empty() && chance(0.9)) {
      char key = pending_.front();
      pending_.pop_front();
      return press(key);
    }
    int r = pick(1000);
    if (r < 220) return press(randomKey());
    if (r < 300) return startContact();
    if (r < 350) return paste();
    if (r < 390) return screenEdit();
    if (r < 420) {
      note("tab");
      return app().tab(chance(0.3));
    }
    if (r < 490) return focus();
    if (r < 610) return click();
    if (r < 660) return formEvent("activate", &tk::Application::activateByUser);
    if (r < 680) return selectBand();
    if (r < 820) {
      note("tick");
      return tick();
    }
    if (r < 850) return injectFault();
    if (r < 860) {
      note("faults cleared");
      return files_.faults.clear();
    }
    if (r < 866) return toggleReadOnly();
    if (r < 872) {
      killIn_ = 1 + pick(12);
      return note("kill armed " + std::to_string(killIn_));
    }
    if (r < 875) return restart();
    if (r < 877) return formEvent("close", &tk::Application::closeRequest);
    if (r < 880) return secondCopy();
    if (r < 886) return commandKey();
    if (r < 892) return keyAndPerhapsDie();
    if (r < 902) return logTrouble();
    if (r < 936) return logWindowEvent();
    if (r < 956) return spotEvent();
    return memoEdit();
  }

  // ---- The report deleted or its folder renamed behind the program's back
  // (a sync tool, a file manager, a USB stick pulled), and the clock across
  // midnight UT and a change to or from summer time. The program writes the
  // report again from what it knows: the oracle then finds every recorded
  // contact in it, also in the report the finish leaves.
  void logTrouble() {
    switch (pick(4)) {
      case 0: {
        if (!oracle_.following() || !look(oracle_.reportPath()).exists) return;
        note("report deleted");
        std::filesystem::remove(oracle_.reportPath().native());
        return oracle_.reportGone(false);
      }
      case 1: {
        if (!oracle_.following() || !look(oracle_.reportPath()).exists) return;
        std::string folder = oracle_.reportPath().folder().native();
        std::string moved = folder + ".moved" + std::to_string(++moves_);
        note("log folder renamed to " + moved);
        std::filesystem::rename(folder, moved);
        // Gone for good: nothing of it is read again.
        std::filesystem::remove_all(moved);
        return oracle_.reportGone(true);
      }
      case 2: {
        // Some seconds before 00:00 UT of the day the clock stands on.
        long long ut = seconds_ - clock_.offset;
        long long midnight = (ut / 86400 + 1) * 86400;
        seconds_ = midnight - 1 - pick(60) + clock_.offset;
        setClock();
        return note("clock just before midnight UT");
      }
      default: {
        // Summer time comes or goes: local time jumps, UT runs on.
        long step = clock_.offset > 4 * 3600 || (clock_.offset > 3 * 3600 && chance(0.5)) ? -3600 : 3600;
        clock_.offset += step;
        seconds_ += step;
        setClock();
        return note("zone offset now " + std::to_string(clock_.offset / 3600));
      }
    }
  }

  // After a tick, a clock the operator left to the system shows the
  // system's UT, and the date box its UT date once that turned.
  void checkUt(const tk::DateTime& before) {
    TForm2& qso = f2();
    if (!qso.Timer1.enabled || !qso.offsetFollowsZone()) return;
    tk::DateTime ut = clock_.utc();
    if (qso.Edit3.text() != qso::utText(ut.hour, ut.minute, 0))
      throw Violation{"the UT box shows " + qso.Edit3.text() + " at " + tk::isoDate(ut) + " " +
                      qso::utText(ut.hour, ut.minute, 0) + " UT"};
    if (qso.Edit1.text() != std::to_string(clock_.offset / 3600))
      throw Violation{"the offset box shows " + qso.Edit1.text() + " in a zone of " + std::to_string(clock_.offset)};
    if (tk::isoDate(before) != tk::isoDate(ut) && qso.Edit2.text() != tk::isoDate(ut))
      throw Violation{"the date box shows " + qso.Edit2.text() + " after the UT date turned to " + tk::isoDate(ut)};
  }

  // ---- The day's sequence of serial numbers.
  // F2, Enter Sends Message or a macro with {nr}: the keyer is given the
  // number this program takes. `run` tells the programs apart.
  void keyNumber(Program& program, long run) {
    if (program.Form1.sequencePath().empty()) return;
    try {
      int n = program.Form2.takeNumber();
      note("keyed " + std::to_string(n));
    } catch (const tk::Error& e) {
      note(std::string("not keyed: ") + e.what());
    }
    checkDaySequence(program, run);
  }
  // Keyed, and the program dies before the line is composed.
  void keyAndPerhapsDie() {
    keyNumber(*program_, runs_);
    if (chance(0.3)) {
      ++kills_;
      note("killed after keying");
      throw Killed{};
    }
  }
  // A number taken from the day's sequence went out from one program only:
  // across the day's logs, second copies and restarts, never twice.
  void checkDaySequence(Program& program, long run) {
    int n = program.Form2.takenNumber();
    if (n == 0) return;
    auto [it, fresh] = numberOwners_.try_emplace({program.Form1.sequencePath().text(), n}, run);
    if (!fresh && it->second != run)
      throw Violation{"serial number " + std::to_string(n) + " of the day went out from two programs"};
  }

  // F9 opens the settings window, F12 the tour window, Esc closes the
  // settings window; in whatever window is active.
  void commandKey() {
    tk::Form* f = app().activeForm();
    if (!f) return;
    int n = pick(3);
    note((n == 2 ? std::string("Esc") : n == 0 ? "F9" : "F12") + " in " + f->name());
    if (n == 2)
      app().escapeKey(*f);
    else
      app().functionKey(*f, n == 0 ? 9 : 12);
  }

  // F11, and corrections and deletes of random rows with valid and invalid
  // values, as an operator makes them in the log window.
  void logWindowEvent() {
    LogWindow& log = program_->logWindow;
    if (chance(0.1)) {
      note("F11");
      app().functionKey(f2(), 11);
      return;
    }
    // The oracle follows this run's log before it hears of the write.
    follow();
    log.follow();
    if (log.rows().empty()) return;
    // Mostly a row the window can correct: the random keys spoil most lines.
    std::vector<size_t> rows;
    for (size_t i = 0; i < log.rows().size(); ++i)
      if (log.rows()[i].composed || chance(0.2)) rows.push_back(i);
    if (rows.empty()) rows.push_back(static_cast<size_t>(pick(static_cast<int>(log.rows().size()))));
    size_t row = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
    const LogWindow::Row r = log.rows()[row];
    const std::string line = log.report().substr(r.begin, r.end - r.begin);
    const long long number = qso::serialValue(r.cells[logtable::SentNumber]).value_or(-1);
    bool removing = chance(0.25);
    int column = logtable::Call;
    std::string value;
    if (!removing) {
      static const std::vector<std::string> values[] = {
          {"q1xyz", "Q1BCD", "R2DEFG/P", "Q1-BC", "QBC", "", "q1bcd ", "\xD0\xC0\xC1\x31"},
          {"579", "599", "59", "5a9", "5990"},
          {"7", "42", "1234", "9999", "0", "10000", "x"},
          {"xyz", "abc/p", "qrp", "", "X Y", "ABCDEFGHI"},
      };
      static const int columns[] = {logtable::Call, logtable::RxRst, logtable::RxNumber, logtable::RxSuffix,
                                    logtable::SentRst, logtable::Ut, logtable::SentNumber};
      column = columns[pick(7)];
      int kind = column == logtable::Call ? 0 : column == logtable::RxNumber ? 2 : column == logtable::RxSuffix ? 3 : 1;
      const std::vector<std::string>& pickFrom = values[kind];
      value = pickFrom[static_cast<size_t>(pick(static_cast<int>(pickFrom.size())))];
    }
    std::string fixed;
    if (!removing) {
      // What the log window writes: the composer's line for the new value.
      std::string why, checked = logtable::checkValue(column, value, why);
      std::optional<qso::LoggedContact> c = qso::parseLine(line);
      if (!checked.empty() && c) {
        qso::LineFields f{std::string(c->band),    std::string(c->date),   std::string(c->time),
                          std::string(c->ownCall), std::string(c->sentRst), std::string(c->sentNumber),
                          std::string(c->sentSuffix), std::string(c->call), std::string(c->rxRst),
                          std::string(c->rxNumber), std::string(c->rxSuffix)};
        std::string* field[] = {nullptr, nullptr, nullptr, &f.call, &f.rxRst, &f.rxNumber, &f.rxSuffix, &f.sentRst};
        *field[column] = checked;
        fixed = qso::composeLine(f);
      }
    }
    note((removing ? "delete row " : "edit row ") + std::to_string(row) + (removing ? "" : " column " +
         std::to_string(column) + " to \"" + value + "\""));
    oracle_.aboutToRewrite(line, removing ? std::string() : fixed.empty() ? line : fixed);
    std::string refused;
    try {
      refused = removing ? log.remove(row) : log.edit(row, column, value);
    } catch (const std::exception& e) {
      note(std::string("log window: ") + e.what());
      oracle_.checkFiles();
      return oracle_.rewriteDone();
    }
    oracle_.checkFiles();
    oracle_.rewriteDone();
    if (!refused.empty()) return note("refused: " + refused + " [" + line + "]");
    ++corrections_;
    if (number >= 0 && (removing || fixed != line) && r.composed) oracle_.checkCorrections(number);
  }

  void press(char key) {
    tk::Control* c = app().focused();
    if (!c) return;
    // Keys in the memo go where they spare the recorded contacts.
    if (c == &f3().Memo1) return memoKey(key);
    note("key " + std::to_string(static_cast<unsigned char>(key)) + " in " + c->name());
    app().keyPress(*c, key);
  }

  // An operator typing a contact from Call to the record button.
  void startContact() {
    static const std::vector<std::string> calls = {
        "q1bcd", "Q1BC", "qq1bc", "q2xyz", "q1bcd/p", "r1aa", "\xD0\xC0\xC1\x31", "", "q1bcd "};
    static const std::vector<std::string> numbers = {"5", "42", "123", "1234", ""};
    std::string keys = calls[static_cast<size_t>(pick(static_cast<int>(calls.size())))] + "\r599\r" +
                       numbers[static_cast<size_t>(pick(static_cast<int>(numbers.size())))] + "\rxyz\r599\r\r";
    note("contact " + keys);
    for (char k : keys) pending_.push_back(chance(0.05) ? randomKey() : k);
  }

  void paste() {
    tk::Control* c = app().focused();
    if (!c || (c->kind() != tk::Kind::Edit && c->kind() != tk::Kind::Memo)) return;
    auto& box = static_cast<tk::Edit&>(*c);
    if (box.readOnly()) return;
    if (c == &f3().Memo1) return memoPaste();
    std::string text = box.text(), pasted = randomPaste();
    auto start = static_cast<size_t>(box.selStart());
    text.replace(start, static_cast<size_t>(box.selLength()), pasted);
    note("paste into " + c->name());
    box.takeScreenEdit(text, static_cast<int>(start + pasted.size()), 0);
  }

  // Caret moves, drag selections and Delete in a single-line box.
  void screenEdit() {
    tk::Control* c = app().focused();
    if (!c || c->kind() != tk::Kind::Edit) return;
    auto& box = static_cast<tk::Edit&>(*c);
    std::string text = box.text();
    int start = pick(static_cast<int>(text.size()) + 1);
    int length = pick(static_cast<int>(text.size()) - start + 1);
    if (!box.readOnly() && chance(0.4)) {
      text.erase(static_cast<size_t>(start), static_cast<size_t>(std::max(length, 1)));
      length = 0;
    }
    note("screen edit in " + c->name());
    box.takeScreenEdit(text, start, length);
  }

  void focus() {
    auto controls = focusable();
    if (controls.empty()) return;
    tk::Control& c = pickOf(controls);
    bool byMouse = chance(0.7);
    note("focus " + c.form().name() + "." + c.name() + (byMouse ? " by mouse" : ""));
    app().focusByUser(c, byMouse);
  }

  void click() {
    auto buttons = visible<tk::Button>(tk::Kind::Button);
    if (buttons.empty()) return;
    tk::Button& b = pickOf(buttons);
    // Ending the program is rarer than the rest.
    if ((&b == &f1().Button2 || &b == &f3().Button2) && chance(0.7)) return;
    bool activation = chance(0.5);
    note("click " + b.form().name() + "." + b.name() + (activation ? " with activation" : " only"));
    if (activation) app().activateByUser(b.form());
    app().click(b);
  }

  // The operator brings a window to the front, or asks to close it.
  void formEvent(const std::string& what, void (tk::Application::*event)(tk::Form&)) {
    auto forms = visibleForms();
    if (forms.empty()) return;
    tk::Form& f = pickOf(forms);
    note(what + " " + f.name());
    (app().*event)(f);
  }

  // ---- The band map: spots from the cluster (the callsigns the contacts
  // use, on both bands), the rig's frequency, F10, and Ctrl+Up, Ctrl+Down
  // or a double-click putting a spot's callsign into Call as if typed, in
  // the middle of whatever the operator is doing.
  void spotEvent() {
    BandMap& map = program_->bandMap;
    if (!map.onTune) map.onTune = [this](long long hz) { note("tuned " + std::to_string(hz)); };
    static const char* const calls[] = {"Q1BCD", "q1bc", "QQ1BC", "Q2XYZ", "Q1BCD/P", "R1AA", "Q2X"};
    int r = pick(100);
    if (r < 40) {
      long long hz = (chance(0.5) ? 7000000 : 14000000) + pick(351) * 1000 + pick(10) * 100;
      std::string khz = std::to_string(hz / 1000) + "." + std::to_string(hz % 1000 / 100);
      std::string line = "DX de Q9SK-#: " + khz + "  " + calls[pick(7)] + "  CW 12 dB 25 WPM CQ  0612Z";
      if (chance(0.1)) line[static_cast<size_t>(pick(static_cast<int>(line.size())))] = static_cast<char>(pick(256));
      note("spot " + line);
      if (std::optional<cluster::Spot> spot = cluster::parseSpot(line)) map.addSpot(std::move(*spot));
    } else if (r < 50) {
      std::optional<long long> hz;
      if (chance(0.8)) hz = (chance(0.5) ? 7000000 : 14000000) + pick(400) * 1000;
      note("rig " + (hz ? std::to_string(*hz) : std::string("lost")));
      map.setRigFrequency(hz);
    } else if (r < 60) {
      note("F10");
      app().functionKey(f2(), 10);
    } else if (r < 90) {
      int direction = chance(0.5) ? 1 : -1;
      note(direction > 0 ? "Ctrl+Up" : "Ctrl+Down");
      // As the view hands them over: one event each.
      app().run([&] { map.jump(direction); });
    } else {
      size_t rows = map.rows().size();
      note("double-click");
      app().run([&map, row = static_cast<size_t>(pick(static_cast<int>(rows) + 1))] { map.goTo(row); });
    }
  }

  void selectBand() {
    if (!f2().visible()) return;
    int index = pick(3) - 1;
    note("band " + std::to_string(index));
    app().selectItem(f2().ListBox1, index);
  }

  void injectFault() {
    static const Op ops[] = {Op::CreateFolder, Op::Create, Op::Append,   Op::Read,   Op::Write,
                             Op::Sync,         Op::Close,  Op::ReadData, Op::Rename, Op::SyncFolder,
                             Op::Link,         Op::Lock};
    static const int errs[] = {ENOSPC, EIO, EACCES, ENOENT, EMFILE, EROFS};
    static const char* parts[] = {".cbr", "AGN_QSO", ".saving", "", "_"};
    Op op = ops[pick(static_cast<int>(std::size(ops)))];
    int err = errs[pick(static_cast<int>(std::size(errs)))];
    std::string part = parts[pick(static_cast<int>(std::size(parts)))];
    int nth = 1 + pick(3);
    note("fault " + std::to_string(static_cast<int>(op)) + " errno " + std::to_string(err) + " on '" + part + "'");
    files_.failOn(op, err, part, nth);
  }

  void toggleReadOnly() {
    if (!oracle_.following()) return;
    struct stat st;
    const std::string& path = oracle_.reportPath().native();
    if (::stat(path.c_str(), &st) != 0) return;
    note("report made " + std::string(st.st_mode & 0200 ? "read-only" : "writable"));
    ::chmod(path.c_str(), st.st_mode & 0200 ? 0444 : 0644);
  }

  // ---- The memo: edits stay off the lines of recorded contacts, which only
  // the operator's own choice may change.
  struct Line {
    size_t start, end;
  };
  std::vector<Line> freeLines() {
    std::vector<Line> lines;
    const std::string& text = f3().Memo1.text();
    size_t start = 0;
    for (;;) {
      size_t end = std::min(text.find_first_of("\r\n", start), text.size());
      if (!oracle_.isRecorded(std::string_view(text).substr(start, end - start))) lines.push_back({start, end});
      if (end == text.size()) break;
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
  }
  // Puts the focus into the memo by a click; false when it did not go there.
  bool intoMemo() {
    if (!f3().visible()) return false;
    if (app().focused() != &f3().Memo1) app().focusByUser(f3().Memo1, true);
    return program_ && app().focused() == &f3().Memo1;
  }
  void memoKey(char key) {
    if (!intoMemo()) return;
    auto lines = freeLines();
    if (lines.empty()) return;
    const Line& line = lines[static_cast<size_t>(pick(static_cast<int>(lines.size())))];
    int start = static_cast<int>(line.start) + pick(static_cast<int>(line.end - line.start) + 1);
    int length = pick(static_cast<int>(line.end) - start + 1);
    if (key == tk::kBackspace && length == 0 && start == static_cast<int>(line.start)) return;
    tk::Memo& memo = f3().Memo1;
    memo.takeScreenEdit(memo.text(), start, length);
    note("key " + std::to_string(static_cast<unsigned char>(key)) + " in the memo");
    app().keyPress(memo, key);
  }
  void memoPaste() {
    if (!intoMemo()) return;
    auto lines = freeLines();
    if (lines.empty()) return;
    const Line& line = lines[static_cast<size_t>(pick(static_cast<int>(lines.size())))];
    size_t at = line.start + static_cast<size_t>(pick(static_cast<int>(line.end - line.start) + 1));
    // What the memo's own box makes of a paste.
    std::string pasted = crlfLines(tk::cleanInserted(randomPaste(), true));
    std::string text = f3().Memo1.text();
    text.insert(at, pasted);
    note("paste into the memo");
    f3().Memo1.takeScreenEdit(text, static_cast<int>(at + pasted.size()), 0);
  }
  // The operator's own choice: a recorded contact taken out of the text, or
  // one of its fields left empty.
  void memoRecordedLine() {
    if (!intoMemo()) return;
    std::string text = f3().Memo1.text();
    std::vector<Line> recorded;
    size_t start = 0;
    for (;;) {
      size_t end = std::min(text.find_first_of("\r\n", start), text.size());
      if (oracle_.isRecorded(std::string_view(text).substr(start, end - start))) recorded.push_back({start, end});
      if (end == text.size()) break;
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    if (recorded.empty()) return;
    const Line& line = recorded[static_cast<size_t>(pick(static_cast<int>(recorded.size())))];
    oracle_.forgive(std::string_view(text).substr(line.start, line.end - line.start));
    if (chance(0.5)) {
      size_t end = text.compare(line.end, 2, "\r\n") == 0 ? line.end + 2 : line.end;
      text.erase(line.start, end - line.start);
      note("recorded line deleted in the memo");
    } else {
      // A word after "QSO:" (RST, number, suffix, a callsign) deleted, its blanks kept.
      std::vector<std::pair<size_t, size_t>> words;
      for (size_t i = line.start; i < line.end;) {
        if (text[i] == ' ') {
          ++i;
          continue;
        }
        size_t end = std::min(text.find(' ', i), line.end);
        words.emplace_back(i, end);
        i = end;
      }
      if (words.size() < 2) return;
      auto [from, to] = words[1 + static_cast<size_t>(pick(static_cast<int>(words.size()) - 1))];
      text.erase(from, to - from);
      note("field emptied in a recorded line of the memo");
    }
    f3().Memo1.takeScreenEdit(text, static_cast<int>(line.start), 0);
  }

  void memoEdit() {
    if (!intoMemo()) return;
    if (chance(0.1)) return memoRecordedLine();
    if (chance(0.5)) return chance(0.5) ? memoPaste() : memoKey(randomKey());
    // A whole line the operator does not want.
    auto lines = freeLines();
    if (lines.empty()) return;
    const Line& line = lines[static_cast<size_t>(pick(static_cast<int>(lines.size())))];
    std::string text = f3().Memo1.text();
    size_t end = text.compare(line.end, 2, "\r\n") == 0 ? line.end + 2 : line.end;
    text.erase(line.start, end - line.start);
    note("line deleted in the memo");
    f3().Memo1.takeScreenEdit(text, static_cast<int>(line.start), 0);
  }

  std::mt19937_64 rng_;
  bool trace_;
  std::string dir_;
  Dialogs dialogs_;
  FakeClock clock_;
  Files files_;
  FakePlatform platform_;
  std::unique_ptr<Program> program_;
  LogOracle oracle_, previous_;
  std::deque<char> pending_;
  std::deque<std::string> trail_;
  long long seconds_ = 1330855950;  // 2012-03-04 10:12:30
  long event_ = 0, runs_ = 0, contacts_ = 0, kills_ = 0, corrections_ = 0;
  int killIn_ = 0;
  int boxDepth_ = 0;
  bool secondCopy_ = false;
  // Who took each number of each day's sequence: the run, negative for a second copy.
  std::map<std::pair<std::string, int>, long> numberOwners_;
  long copies_ = 0;
  long lockFailuresBefore_ = 0;
  int moves_ = 0;
};

}  // namespace fuzz

int main(int argc, char** argv) {
  unsigned long long seed = 1;
  long events = 20000;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--events" && i + 1 < argc)
      events = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--trace")
      trace = true;
    else {
      std::fprintf(stderr, "usage: %s [--seed N] [--events N] [--trace]\n", argv[0]);
      return 2;
    }
  }
  std::printf("seed %llu\n", seed);
  fuzz::Driver driver(seed, trace);
  try {
    driver.run(events);
  } catch (const fuzz::Violation& v) {
    std::printf("report:\n%s\njournal:\n%s\nlast events:\n", driver.report().c_str(), driver.journal().c_str());
    for (const std::string& e : driver.lastEvents()) std::printf("  %s\n", e.c_str());
    std::printf("event %ld: %s\n", driver.event(), v.what.c_str());
    return 1;
  }
  return 0;
}
