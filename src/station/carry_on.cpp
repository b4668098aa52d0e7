// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying on with today's log after a crash or a restart: the report and
// the journal are read back for the serial number, the suffix to send and
// the repeat warnings.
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

}  // namespace

int TForm1::OpenLog::nextSerial() const {
  return static_cast<int>(std::min<long long>(highest, qso::kMaxSerial)) + 1;
}

std::optional<TForm1::OpenLog> TForm1::openLog(const tk::Path& folder, const tk::Text& reportName, tk::Text* why) {
  auto refuse = [why](const std::string& reason) -> std::optional<OpenLog> {
    if (why) *why = reason;
    return std::nullopt;
  };
  tk::FileSystem& fs = app().files();
  OpenLog log;
  log.folder = folder;
  log.report = fs.spelledOnDisk(folder, reportName);
  if (!fs.exists(log.report)) return refuse("there is no report " + reportName + " in it");
  // Held before it is read: what is read stays true while this program has it.
  try {
    std::optional<tk::FolderLock> lock = fs.lockFolder(folder);
    if (!lock) return refuse("another Ravnik is working in it");
    log.lock = std::move(*lock);
  } catch (const tk::IoError& e) {
    return refuse(std::string("it cannot be held: ") + e.what());
  }
  std::string& report = log.bytes;
  try {
    report = fs.readAll(log.report);
  } catch (const tk::IoError& e) {
    return refuse(std::string("its report cannot be read: ") + e.what());
  }
  // The own callsign as the lines hold it: the report's name without ".cbr".
  tk::Text ownCall = log.report.text();
  ownCall = ownCall.substr(ownCall.rfind('/') + 1);
  ownCall.resize(ownCall.size() - 4);
  int lineNumber = 0;
  for (std::string_view line : qso::reportLines(report)) {
    ++lineNumber;
    if (tk::trim(line).starts_with(kEndOfLog)) return refuse("it is finished (END-OF-LOG:)");
    if (!line.starts_with("QSO:")) continue;
    ++log.contacts;
    // By the line's layout: an empty field must not shift the number.
    if (std::optional<qso::SentPart> sent = qso::readSent(line, ownCall)) {
      log.lastSent = sent->number;
      log.lastCall = sent->call;
      log.highest = std::max(log.highest, sent->number);
    } else {
      log.unreadable.push_back(lineNumber);
    }
  }
  // A line that cannot be read still took a number; as long as no line was
  // taken out, it cannot be above the count of lines.
  if (!log.unreadable.empty()) log.highest = std::max<long long>(log.highest, log.contacts);
  // Every number the journal holds went out or may have: a contact keyed
  // and never recorded included.
  log.journal = fs.spelledOnDisk(folder, journal::kFileName);
  log.journalMissing = !fs.exists(log.journal);
  if (!log.journalMissing) {
    try {
      log.highest = std::max(log.highest, journal::highestNumber(fs.readAll(log.journal)));
    } catch (const tk::IoError& e) {
      return refuse(std::string("its repeat journal cannot be read: ") + e.what());
    }
  }
  return log;
}

std::optional<TForm1::OpenLog> TForm1::unfinishedLog(const tk::Path& base, const tk::Text& reportName) {
  // An older log is never offered: the newer may have used its numbers.
  int newest = newestLog(base, reportName);
  if (newest == 0) return std::nullopt;
  return openLog(numberedLog(base, newest), reportName);
}

tk::Text TForm1::notes(const OpenLog& log) {
  tk::Text r;
  for (int line : log.unreadable) r += "Line " + std::to_string(line) + " could not be read.\r";
  if (log.journalMissing) r += "Its repeat journal is missing: it starts again empty.\r";
  return r;
}

tk::Text TForm1::continueQuestion(const OpenLog& log) {
  tk::Text r = "Continue today's log " + lastName(log.folder) + "? ";
  if (log.contacts == 0)
    r += "No contact in it";
  else if (log.contacts == static_cast<int>(log.unreadable.size()))
    r += std::to_string(log.contacts) + " contacts, none could be read";
  else
    r += std::to_string(log.contacts) + " contacts, the last " + log.lastCall + " with sent number " +
         qso::sentNumber(static_cast<int>(std::min<long long>(log.lastSent, qso::kMaxSerial)));
  r += "; the next number is " + qso::sentNumber(log.nextSerial()) + ".\r" + notes(log);
  return r + tk::fromUtf8("Продолжить сегодняшний отчёт?");
}

void TForm1::carryOn(OpenLog& log) {
  TForm2& qso = program_.Form2;
  logFolder_ = log.folder;
  reportPath_ = log.report;
  journalPath_ = log.journal;
  logLock_ = std::move(log.lock);
  reportRecord.reset(std::move(log.bytes));
  Edit6.setText(logFolder_.text());
  Edit1.setText(tk::trim(Edit1.text()));
  if (log.journalMissing) {
    tk::FileSystem& fs = app().files();
    fs.create(journalPath_).close();
    fs.syncFolder(logFolder_);
  }
  program_.QsoCounter = log.nextSerial();
  qso.Edit9.setText(qso::sentNumber(program_.QsoCounter));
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
