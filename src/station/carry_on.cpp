// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying on with today's log after a crash or a restart: the report and
// the journal are read back for the serial number, the suffix to send and
// the repeat warnings. The serial numbers of a station form one sequence a
// day, across all of its logs of that day and every copy of the program.
#include <algorithm>
#include <string>

#include "app/program.h"
#include "journal/repeat.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

namespace {

constexpr std::string_view kEndOfLog = "END-OF-LOG:";

tk::Text lastName(const tk::Path& folder) {
  tk::Text name = folder.text();
  return name.substr(name.rfind('/') + 1);
}

// "Q3AAA_03-04-12_2" -> "Q3AAA_03-04-12": the day's first log, whose name
// the day's other logs and its sequence file start with.
tk::Path firstOfDay(const tk::Path& folder) {
  const std::string& path = folder.native();
  size_t underscore = path.rfind('_');
  if (underscore == std::string::npos || underscore < path.rfind('/')) return folder;
  std::string digits = path.substr(underscore + 1);
  if (digits.empty() || digits.size() > 6 || digits.starts_with('0') ||
      digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) < 2)
    return folder;
  // A day's first log holds "CALL_date": a date of digits alone is no number of a log.
  std::string first = path.substr(0, underscore);
  if (first.find('_', first.rfind('/') + 1) == std::string::npos) return folder;
  return tk::Path::native(first);
}

}  // namespace

tk::Path daySequencePath(const tk::Path& base) {
  // Hidden: no listing or "CALL_date*" pattern of the log folders meets it.
  const std::string& path = base.native();
  size_t slash = path.rfind('/');
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  return tk::Path::native(path.substr(0, name) + "." + path.substr(name) + ".serial");
}

int TForm1::OpenLog::nextSerial() const {
  return static_cast<int>(std::min<long long>(std::max(highest, dayHighest), qso::kMaxSerial)) + 1;
}

std::optional<tk::Text> TForm1::readLog(OpenLog& log, const tk::Text& reportName) {
  tk::FileSystem& fs = app().files();
  log.report = fs.spelledOnDisk(log.folder, reportName);
  std::string& report = log.bytes;
  try {
    report = fs.readAll(log.report);
  } catch (const tk::IoError& e) {
    return std::string("its report cannot be read: ") + e.what();
  }
  // The own callsign as the lines hold it: the report's name without ".cbr".
  tk::Text ownCall = log.report.text();
  ownCall = ownCall.substr(ownCall.rfind('/') + 1);
  ownCall.resize(ownCall.size() - 4);
  int lineNumber = 0;
  for (std::string_view line : qso::reportLines(report)) {
    ++lineNumber;
    if (tk::trim(line).starts_with(kEndOfLog)) log.finished = true;
    if (!qso::isContactLine(line)) continue;
    ++log.contacts;
    // By the line's layout: an empty field must not shift the number.
    if (std::optional<qso::SentPart> sent = qso::readSent(line, ownCall)) {
      log.lastSent = sent->number;
      log.lastCall = sent->call;
      log.highest = std::max(log.highest, sent->number);
    } else {
      log.unreadable.push_back(lineNumber);
      // Its words still tell the number it took.
      if (std::optional<long long> n = qso::sentByWords(line, ownCall)) log.highest = std::max(log.highest, *n);
    }
  }
  // A line that cannot be read still took a number; as long as no line was
  // taken out, it cannot be above the count of lines.
  if (!log.unreadable.empty()) log.highest = std::max<long long>(log.highest, log.contacts);
  // Every number the journal holds went out or may have: a contact keyed
  // and never recorded included.
  log.journal = fs.spelledOnDisk(log.folder, journal::kFileName);
  log.journalMissing = !fs.exists(log.journal);
  if (!log.journalMissing) {
    try {
      log.highest = std::max(log.highest, journal::highestNumber(fs.readAll(log.journal)));
    } catch (const tk::IoError& e) {
      return std::string("its repeat journal cannot be read: ") + e.what();
    }
  }
  return std::nullopt;
}

std::optional<TForm1::OpenLog> TForm1::openLog(const tk::Path& folder, const tk::Text& reportName, tk::Text* why,
                                               bool* held) {
  auto refuse = [why](const std::string& reason) -> std::optional<OpenLog> {
    if (why) *why = reason;
    return std::nullopt;
  };
  tk::FileSystem& fs = app().files();
  OpenLog log;
  log.folder = folder;
  if (!fs.exists(fs.spelledOnDisk(folder, reportName))) return refuse("there is no report " + reportName + " in it");
  // Held before it is read: what is read stays true while this program has it.
  try {
    std::optional<tk::FolderLock> lock = fs.lockFolder(folder);
    if (!lock) {
      if (held) *held = true;
      return refuse("another Ravnik is working in it");
    }
    log.lock = std::move(*lock);
  } catch (const tk::IoError& e) {
    return refuse(std::string("it cannot be held: ") + e.what());
  }
  if (std::optional<tk::Text> problem = readLog(log, reportName)) return refuse(*problem);
  for (const std::string& name : fs.names(folder))
    if (name.ends_with(".saving")) log.leftovers.push_back(name);
  if (log.finished) {
    // Nothing carries on here: a save cut short at the finish (the ADIF
    // export's) is cleared while the log is held.
    for (const std::string& name : log.leftovers) fs.remove(tk::Path::native(folder.native() + "/" + name));
    clearedLeftovers_ = log.leftovers;
    return refuse("it is finished (END-OF-LOG:)");
  }
  if (!fs.writableFolder(folder)) return refuse("it cannot be written (File access denied)");
  tk::Path base = firstOfDay(folder);
  log.dayHighest = dayHighest(base, reportName);
  for (const DayLog& other : todaysLogs(base, reportName))
    if (other.folder != folder) log.others.push_back(lastName(other.folder));
  return log;
}

std::vector<TForm1::DayLog> TForm1::todaysLogs(const tk::Path& base, const tk::Text& reportName) {
  tk::FileSystem& fs = app().files();
  const std::string& path = base.native();
  const std::string name = path.substr(path.rfind('/') + 1);
  std::vector<DayLog> logs;
  // Every folder of the day, not only up to a gap: one removed by hand must
  // not let a new log go before a newer one.
  for (const std::string& found : fs.names(base.folder())) {
    int n = 0;
    if (found == name) {
      n = 1;
    } else if (found.starts_with(name + "_")) {
      std::string digits = found.substr(name.size() + 1);
      if (digits.empty() || digits.size() > 6 || digits.starts_with('0') ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      n = std::stoi(digits);
      if (n < 2) continue;
    } else {
      continue;
    }
    tk::Path folder = numberedLog(base, n);
    tk::Path report = fs.spelledOnDisk(folder, reportName), journal = fs.spelledOnDisk(folder, journal::kFileName);
    if (!fs.exists(journal) && !fs.exists(report)) continue;
    logs.push_back({n, folder, std::max(fs.modified(report), fs.modified(journal))});
  }
  std::sort(logs.begin(), logs.end(), [](const DayLog& a, const DayLog& b) { return a.n < b.n; });
  return logs;
}

long long TForm1::dayHighest(const tk::Path& base, const tk::Text& reportName) {
  // A lost or damaged sequence file never lowers the number: the logs
  // themselves count too.
  long long highest = app().files().numberIn(daySequencePath(base));
  for (const DayLog& day : todaysLogs(base, reportName)) {
    OpenLog log;
    log.folder = day.folder;
    readLog(log, reportName);
    highest = std::max(highest, log.highest);
  }
  return highest;
}

std::optional<TForm1::OpenLog> TForm1::unfinishedLog(const tk::Path& base, const tk::Text& reportName) {
  // The log written last: an older one may be behind in the day's numbers,
  // but it is the one the operator worked in.
  std::vector<DayLog> logs = todaysLogs(base, reportName);
  auto last = std::max_element(logs.begin(), logs.end(), [](const DayLog& a, const DayLog& b) {
    return a.written != b.written ? a.written < b.written : a.n < b.n;
  });
  if (last == logs.end()) return std::nullopt;
  bool held = false;
  clearedLeftovers_.clear();
  std::optional<OpenLog> log = openLog(last->folder, reportName, nullptr, &held);
  for (const std::string& name : clearedLeftovers_)
    app().messageDlg("A save was cut short in " + lastName(last->folder) + ": " + tk::fromUtf8(name) + " is removed.",
                     tk::MsgKind::Information);
  if (held)
    app().messageDlg("Another Ravnik is working on " + lastName(last->folder) + "; a second log of today goes on from number " +
                         qso::sentNumber(static_cast<int>(std::min<long long>(dayHighest(base, reportName), qso::kMaxSerial)) + 1) + ".",
                     tk::MsgKind::Information);
  return log;
}

tk::Text TForm1::notes(const OpenLog& log) {
  tk::Text r;
  for (int line : log.unreadable) r += "Line " + std::to_string(line) + " could not be read.\r";
  if (log.journalMissing) r += "Its repeat journal is missing: it starts again empty.\r";
  for (const std::string& name : log.leftovers)
    r += "A save was cut short: " + tk::fromUtf8(name) + " is removed.\r";
  if (!log.others.empty()) {
    r += log.others.size() == 1 ? "Today's other log: " : "Today's other logs: ";
    for (size_t i = 0; i < log.others.size(); ++i) r += (i ? ", " : "") + log.others[i];
    r += ".\r";
  }
  return r;
}

tk::Text TForm1::continueQuestion(const OpenLog& log) {
  tk::Text r = "Continue today's log " + lastName(log.folder) + "? ";
  tk::Text contacts = std::to_string(log.contacts) + (log.contacts == 1 ? " contact" : " contacts");
  if (log.contacts == 0)
    r += "No contact in it";
  else if (log.contacts == static_cast<int>(log.unreadable.size()))
    r += contacts + (log.contacts == 1 ? ", it could not be read" : ", none could be read");
  else
    r += contacts + ", the last " + log.lastCall + " with sent number " +
         qso::sentNumber(static_cast<int>(std::min<long long>(log.lastSent, qso::kMaxSerial)));
  if (log.nextSerial() > qso::kMaxSerial)
    r += "; no number is left, they end at " + std::to_string(qso::kMaxSerial) + ".\r" + notes(log);
  else
    r += "; the next number is " + qso::sentNumber(log.nextSerial()) + ".\r" + notes(log);
  return r + tk::fromUtf8("Продолжить сегодняшний отчёт?");
}

void TForm1::carryOn(OpenLog& log) {
  TForm2& qso = program_.Form2;
  logFolder_ = log.folder;
  reportPath_ = log.report;
  journalPath_ = log.journal;
  sequencePath_ = daySequencePath(firstOfDay(log.folder));
  logLock_ = std::move(log.lock);
  reportRecord.reset(std::move(log.bytes));
  Edit6.setText(logFolder_.text());
  Edit1.setText(tk::trim(Edit1.text()));
  tk::FileSystem& fs = app().files();
  // Never opened again: the next save makes its own afresh.
  for (const std::string& name : log.leftovers) fs.remove(tk::Path::native(logFolder_.native() + "/" + name));
  if (log.journalMissing) {
    fs.create(journalPath_).close();
    fs.syncFolder(logFolder_);
  }
  qso.startNumbering(log.nextSerial());
  // The suffix to send is the last worked station's, as after recording it.
  bool lastRead = log.contacts > static_cast<int>(log.unreadable.size());
  qso.Edit10.setText(lastRead ? qso::SuffixOf(log.lastCall) : tk::Text("QRP"));
  // The journal of the earlier run, so repeat warnings go on from the first contact.
  qso.CallEnter();
}

bool TForm1::continueLog(const tk::Path& folder, tk::Text& message) {
  tk::Text call = lastName(folder);
  call = call.substr(0, call.find('_'));
  std::optional<OpenLog> log =
      call.empty() ? std::nullopt : openLog(folder, call + ".cbr", &message);
  if (!log) {
    if (call.empty()) message = "its name holds no callsign";
    return false;
  }
  message = notes(*log);
  Edit1.setText(call);
  continuing_ = std::move(log);
  app().click(Button1);
  return true;
}
