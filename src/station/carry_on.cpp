// Carrying on with today's log after a crash or a restart: the report is
// read back for the serial number, the suffix to send and the repeat journal.
#include <string>

#include "app/program.h"
#include "journal/repeat.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

namespace {

constexpr std::string_view kEndOfLog = "END-OF-LOG:";

}  // namespace

std::optional<TForm1::OpenLog> TForm1::openLog(const tk::Path& folder, const tk::Text& reportName) {
  tk::FileSystem& fs = app().files();
  tk::Path path = folder / reportName;
  if (!fs.exists(path)) return std::nullopt;
  std::string report;
  try {
    report = fs.readAll(path);
  } catch (const tk::IoError&) {
    return std::nullopt;
  }
  OpenLog log{folder, 0, 0, {}};
  // A recorded line that no longer reads as a contact (an empty field shifts
  // its words) still took a number: the next one comes after every line.
  int recorded = 0;
  for (std::string_view line : qso::reportLines(report)) {
    if (tk::trim(line).starts_with(kEndOfLog)) return std::nullopt;
    if (line.starts_with("QSO:")) ++recorded;
    // Lines edited by hand so that they no longer read as contacts do not count.
    if (std::optional<qso::LoggedContact> contact = qso::parseLine(line)) {
      int sent = 0;
      if (tk::tryToInt(contact->sentNumber, sent) && sent > 0) {
        ++log.contacts;
        log.lastSent = std::max(log.lastSent, sent);
        log.lastCall = contact->call;
      }
    }
  }
  log.lastSent = std::max(log.lastSent, recorded);
  return log;
}

std::optional<TForm1::OpenLog> TForm1::unfinishedLog(const tk::Path& base, const tk::Text& reportName) {
  tk::FileSystem& fs = app().files();
  std::optional<OpenLog> newest;
  // The same folders a new log steps past; the later, the newer.
  tk::Path folder = base;
  for (int n = 2; fs.exists(folder / journal::kFileName) || fs.exists(folder / reportName); ++n) {
    if (std::optional<OpenLog> log = openLog(folder, reportName)) newest = std::move(log);
    folder = base + "_" + std::to_string(n);
  }
  return newest;
}

tk::Text TForm1::continueQuestion(const OpenLog& log) {
  if (log.lastSent == 0)
    return tk::fromUtf8("Continue today's log? No contact could be read from it; numbers start at 001.\r"
                        "Продолжить сегодняшний отчёт?");
  return tk::fromUtf8("Continue today's log? ") + std::to_string(log.contacts) + " contacts, last sent number " +
         qso::sentNumber(log.lastSent) + tk::fromUtf8("\rПродолжить сегодняшний отчёт?");
}

void TForm1::carryOn(const OpenLog& log) {
  TForm2& qso = program_.Form2;
  program_.QsoCounter = log.lastSent + 1;
  qso.Edit9.setText(qso::sentNumber(program_.QsoCounter));
  // The suffix to send is the last worked station's, as after recording it.
  qso.Edit10.setText(log.contacts > 0 ? qso::SuffixOf(log.lastCall) : tk::Text("QRP"));
  // The journal of the earlier run, so repeat warnings go on from the first contact.
  qso.CallEnter();
}

bool TForm1::continueLog(const tk::Path& folder) {
  tk::Text name = folder.text();
  name.erase(0, name.rfind('/') + 1);
  tk::Text call = name.substr(0, name.find('_'));
  std::optional<OpenLog> log = call.empty() ? std::nullopt : openLog(folder, call + ".cbr");
  if (!log) return false;
  Edit1.setText(call);
  continuing_ = std::move(log);
  app().click(Button1);
  return true;
}
