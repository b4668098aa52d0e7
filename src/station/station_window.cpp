// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_window.h"

#include "app/program.h"
#include "journal/repeat.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// Lets the operator enter station data and turns it into a log folder holding a journal and a
// report that starts with the Cabrillo header. "Generate " hands the boxes to keepStation, brings
// up the QSO window, and then either carries on with an open log or has createLog start a new one.
// createLog settles logFolder_, the file paths, the folder lock and reportRecord. restoreReport
// and restoreFolder work from that shared state later, when files have gone missing, so they
// depend on a log having been set up first.
void place(tk::Control& c, int left, int top, int width, int height, int tab = -1) {
  c.geometry = {left, top, width, height};
  c.font = {11, true};
  c.tabOrder = tab;
}

tk::Edit& edit(tk::Edit& e, int left, int top, int width, int tab, const char* utf8) {
  place(e, left, top, width, 21, tab);
  e.setText(tk::fromUtf8(utf8));
  return e;
}

tk::Label& label(tk::Label& l, int left, int top, int width, const char* caption, tk::Color::Role color) {
  place(l, left, top, width, 13);
  l.setCaption(caption);
  l.color = {color, 0};
  return l;
}

}  // namespace

bool installedLocation(const tk::Path& folder, const tk::Path& installFolder) {
  for (const tk::Path& installed : {installFolder, tk::Path("/usr"), tk::Path("/opt"), tk::Path("/bin")})
    if (folder.within(installed)) return true;
  return false;
}

// Without a slash, find gives npos and substr returns the whole call. "Q3AAA/P" becomes "Q3AAA".
tk::Text BaseCall(const tk::Text& call) { return call.substr(0, call.find('/')); }

// Callsign and location are put in capitals; the other fields go in as typed. The text ends right
// after soapbox2, with no closing line break.
tk::Text reportHeader(const tk::Text& callsign, const tk::Text& location, const tk::Text& name,
                      const tk::Text& address, const tk::Text& soapbox1, const tk::Text& soapbox2) {
  return "START-OF-LOG: 2.0"
         "\rCONTEST:  KORVANE."
         "\rCREATED-BY: Ravnik v.1.95"
         "\rCALLSIGN: " + tk::upperAscii(callsign) +
         "\rLOCATION: " + tk::upperAscii(location) +
         "\rNAME:  " + name +
         "\rADDRESS:" + address +
         "\rSOAPBOX: " + soapbox1 +
         "\rSOAPBOX: " + soapbox2;
}

TForm1::TForm1(Program& program)
    : tk::Form(program.app, "Form1"),
      Label1(label(add<tk::Label>("Label1"), 104, 8, 69, "CALLSIGN: ", tk::Color::Window)),
      Edit1(edit(add<tk::Edit>("Edit1"), 24, 32, 217, 0, "q3aaa")),
      Label3(label(add<tk::Label>("Label3"), 112, 72, 67, "LOCATION:", tk::Color::Window)),
      Edit3(edit(add<tk::Edit>("Edit3"), 24, 104, 217, 6, "aa00aa")),
      Label2(label(add<tk::Label>("Label2"), 112, 131, 40, "NAME:", tk::Color::Window)),
      Edit2(edit(add<tk::Edit>("Edit2"), 24, 160, 217, 1, "A. Sample")),
      Label11(label(add<tk::Label>("Label11"), 112, 189, 64, "ADDRESS:", tk::Color::ButtonFace)),
      Edit7(edit(add<tk::Edit>("Edit7"), 24, 208, 465, 4, "PO Box 0, Sample Town")),
      Label12(label(add<tk::Label>("Label12"), 113, 245, 63, "SOAPBOX:", tk::Color::ButtonFace)),
      Edit8(edit(add<tk::Edit>("Edit8"), 24, 264, 465, 5, " E-mail: none")),
      Edit4(edit(add<tk::Edit>("Edit4"), 24, 296, 465, 7, " 5 W, wire antenna")),
      Edit6(edit(add<tk::Edit>("Edit6"), 24, 325, 169, -1, "")),
      Image1(add<tk::Image>("Image1")),
      Label4(label(add<tk::Label>("Label4"), 336, 144, 72, "korvane.example", tk::Color::ButtonHighlight)),
      Button1(add<tk::Button>("Button1")),
      Button2(add<tk::Button>("Button2")),
      program_(program) {
  setCaption("Cabrillo");
  geometry = {155, 18, 583, 442};
  font = {11, false};
  // Edit6 stays hidden; createLog puts the folder's text into it. Being invisible, it is also
  // refused by Application::setFocus.
  Edit6.setVisible(false);
  place(Image1, 304, 32, 161, 97);
  Image1.picture = "station";
  place(Button1, 288, 360, 137, 25, 2);
  Button1.setCaption("Generate ");
  place(Button2, 464, 360, 97, 25, 3);
  Button2.setCaption("Cancel");

  // Enter walks the boxes from top to bottom: Edit1, Edit3, Edit2, Edit7, Edit8, Edit4, then
  // Button1. The tab numbers above give another order, with Edit2 (1) and Button1 (2) right after
  // Edit1 (0).
  Edit1.onKeyPress = [this](char& k) { Edit1KeyPress(k); };
  Edit3.onKeyPress = [this](char& k) { Edit3KeyPress(k); };
  Edit2.onKeyPress = [this](char& k) { Edit2KeyPress(k); };
  Edit7.onKeyPress = [this](char& k) { Edit7KeyPress(k); };
  Edit8.onKeyPress = [this](char& k) { Edit8KeyPress(k); };
  Edit4.onKeyPress = [this](char& k) { Edit4KeyPress(k); };
  Button1.onKeyPress = [this](char& k) { Button1KeyPress(k); };
  Button1.onClick = [this] { Button1Click(); };
  Button2.onClick = [this] { Button2Click(); };
}

// The key is left as it is, so Application::keyPress still delivers Enter to the box it was typed
// in, where a single-line Edit ignores it. The newly focused control does not receive it.
void TForm1::Edit1KeyPress(char& key) {
  if (key == tk::kEnter) Edit3.setFocus();
}

void TForm1::Edit3KeyPress(char& key) {
  if (key == tk::kEnter) Edit2.setFocus();
}

void TForm1::Edit2KeyPress(char& key) {
  if (key == tk::kEnter) Edit7.setFocus();
}

void TForm1::Edit7KeyPress(char& key) {
  if (key == tk::kEnter) Edit8.setFocus();
}

void TForm1::Edit8KeyPress(char& key) {
  if (key == tk::kEnter) Edit4.setFocus();
}

void TForm1::Edit4KeyPress(char& key) {
  if (tk::endsField(key)) Button1.setFocus();
}

// The cast matters where char is signed: bytes from 128 up would be negative there and the
// comparison with 152 would fail.
void TForm1::Button1KeyPress(char& key) {
  // Cyrillic letters: the operator is in the wrong layout for callsigns.
  if (static_cast<unsigned char>(key) >= 152) {
    // A zero key makes Application::keyPress skip the delivery to the button.
    key = 0;
    app().platform().activateUsEnglishLayout();
  }
}

// Picks the first place that can be written: the program's own folder unless it is an installed
// one, then "Ravnik" under documents, then under data. A program run from /usr/bin goes straight
// to the documents folder. Testing a base also creates its "Ravnik" folder.
tk::Path TForm1::logRoot() {
  tk::FileSystem& fs = app().files();
  tk::Platform& platform = app().platform();
  tk::Path folder = platform.executablePath().folder();
  if (!installedLocation(folder, platform.installFolder()) && fs.writableFolder(folder)) return folder;
  tk::Path documents = platform.documentsFolder();
  tk::Path data = platform.dataFolder();
  for (const tk::Path& base : {documents, data})
    if (base.absolute() && fs.createFolders(base / "Ravnik")) return base / "Ravnik";
  // Nowhere to write: creating the journal reports it.
  return documents / "Ravnik";
}

// showKept and stationData both walk this one table, so a box is read back under the key it was
// kept under.
std::vector<std::pair<const char*, tk::Edit*>> TForm1::stationBoxes() {
  return {{"callsign", &Edit1}, {"location", &Edit3}, {"name", &Edit2},
          {"address", &Edit7},  {"soapbox1", &Edit8}, {"soapbox2", &Edit4}};
}

// An empty kept value passes the test below and empties its box; a missing key, a text longer than
// kMaxKept or one with a control character leaves the default standing.
void TForm1::showKept(const StationData& kept) {
  for (auto [key, box] : stationBoxes()) {
    auto it = kept.find(key);
    if (it == kept.end()) continue;
    tk::Text text = tk::fromUtf8(it->second);
    // Typing never puts a control character or a whole page into a box.
    bool typeable = text.size() <= kMaxKept &&
                    std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (typeable) box->setText(text);
  }
  // The box the window opened in stays selected whole: typing replaces it.
  if (app().focused() == &Edit1) Edit1.selectAll();
}

StationData TForm1::stationData() {
  StationData typed;
  for (auto [key, box] : stationBoxes()) typed[key] = tk::toUtf8(box->text());
  return typed;
}

void TForm1::Button1Click() {
  // What --continue put there is the folder's, not the operator's.
  if (keepStation && !continuing_) keepStation(stationData());
  // This comes after keepStation, so the callsign is kept as typed: "q3aaa/p" is offered again
  // next time, while this log uses "Q3AAA".
  if (Edit1.text().find('/') != tk::Text::npos) Edit1.setText(BaseCall(Edit1.text()));
  Edit1.setText(tk::upperLocale(Edit1.text()));
  // The QSO window is shown before this one hides, so there is a visible window to take over.
  program_.Form2.show();
  hide();
  // exchange moves the log and its lock out and leaves continuing_ empty. A plain move would leave
  // the optional engaged, and a later click would take the emptied log for a real one.
  std::optional<OpenLog> open = std::exchange(continuing_, std::nullopt);
  if (!open) {
    tk::Path root = logRoot();
    // A callsign of blanks only would name a hidden ".cbr" file.
    if (tk::trim(Edit1.text()).empty()) Edit1.setText(tk::fromUtf8("Без названия"));
    tk::Clock& clock = app().clock();
    tk::Text date = clock.shortDate(clock.now());
    // A slash would split the folder name into path levels: "05/31/24" becomes "05-31-24".
    for (char& c : date)
      if (c == '/') c = '-';
    tk::Path base = root / (Edit1.text() + "_" + date);
    tk::Text reportName = tk::trim(Edit1.text()) + ".cbr";
    // After a crash or a restart the operator carries on with today's log.
    open = unfinishedLog(base, reportName);
    // On No, reset drops the OpenLog together with the folder lock it carries, and createLog goes
    // on to a higher number.
    if (open && !app().askYesNo(continueQuestion(*open))) open.reset();
    if (!open) {
      createLog(base, reportName);
      return;
    }
  }
  carryOn(*open);
  program_.Form2.setFocus();
}

tk::Path numberedLog(const tk::Path& base, int n) { return n <= 1 ? base : base + "_" + std::to_string(n); }

// Relies on todaysLogs listing the logs by rising n, so that the last one has the highest number.
int TForm1::newestLog(const tk::Path& base, const tk::Text& reportName) {
  std::vector<DayLog> logs = todaysLogs(base, reportName);
  return logs.empty() ? 0 : logs.back().n;
}

// The search starts one past the newest log and does not fill gaps: with logs 1 and 3 present it
// starts at 4. The serial numbers go on from the day's highest, so 41 gives 42; that value is
// capped at kMaxSerial before it is narrowed to int.
void TForm1::createLog(const tk::Path& base, const tk::Text& reportName) {
  tk::FileSystem& fs = app().files();
  int n = newestLog(base, reportName) + 1;
  tk::Path folder = numberedLog(base, n);
  tk::FolderLock lock;
  // Never empty or overwrite the log of an earlier start on the same day,
  // nor a folder another program is just making its log in.
  for (;; folder = numberedLog(base, ++n)) {
    if (fs.exists(folder / journal::kFileName) || fs.exists(folder / reportName)) continue;
    // The result is not looked at here: lockFolder below throws when the folder could not be made.
    fs.createFolder(folder);
    try {
      std::optional<tk::FolderLock> held = fs.lockFolder(folder);
      // No lock means another program holds the folder, so the next number is tried.
      if (!held) continue;
      lock = std::move(*held);
    } catch (const tk::IoError&) {
      // A folder that cannot be made: creating the journal reports it.
      break;
    }
    // Unless another program made its log here and has gone since.
    if (!fs.exists(folder / journal::kFileName) && !fs.exists(folder / reportName)) break;
    // Lets go of the rejected folder before the next one is tried.
    lock = {};
  }
  logFolder_ = folder;
  logLock_ = std::move(lock);
  // Built from base and not from the numbered folder, so the day's logs share one sequence file.
  sequencePath_ = daySequencePath(base);
  Edit6.setText(logFolder_.text());
  // With the blanks trimmed, the report path matches the reportName that the search above looked
  // for.
  Edit1.setText(tk::trim(Edit1.text()));
  reportPath_ = logFolder_ / (Edit1.text() + ".cbr");
  journalPath_ = logFolder_ / journal::kFileName;

  fs.create(journalPath()).close();

  tk::File report = fs.create(reportPath());
  tk::Text header = reportHeader(Edit1.text(), Edit3.text(), Edit2.text(), Edit7.text(), Edit8.text(), Edit4.text());
  report.write(header);
  report.sync();
  // Only a report that was made is ever made again.
  reportRecord.reset(std::move(header));
  report.close();
  // The new entries reach the disk with their folders.
  fs.syncFolder(logFolder_);
  // The parent folder holds the entry of the new log folder itself.
  fs.syncFolder(logFolder_.folder());
  // A second log of the day goes on from the first.
  program_.Form2.startNumbering(
      static_cast<int>(std::min<long long>(dayHighest(base, reportName), qso::kMaxSerial)) + 1);
  program_.Form2.setFocus();
}

void TForm1::Button2Click() { close(); }

// Does nothing while the folder exists, even if the journal in it is gone. An IoError leaves here
// when the folder cannot be made again.
void TForm1::restoreFolder() {
  tk::FileSystem& fs = app().files();
  if (fs.isFolder(logFolder_)) return;
  if (!fs.createFolders(logFolder_)) throw tk::IoError(ENOENT, tk::ioErrorText(ENOENT, true));
  // The lock went with the old folder: this one is the log now.
  try {
    if (std::optional<tk::FolderLock> held = fs.lockFolder(logFolder_)) logLock_ = std::move(*held);
  } catch (const tk::IoError&) {
    // Unguarded rather than without a report.
  }
  // The repeat warnings and the numbers of the next start go on from it.
  if (fs.absent(journalPath())) {
    tk::File journal = fs.create(journalPath());
    journal.write(program_.Form2.journalRead());
    journal.sync();
    journal.close();
  }
  fs.syncFolder(logFolder_);
}

void TForm1::sayReportRestored() {
  int contacts = reportRecord.contacts();
  app().messageDlg("The report was missing; it was written again with its " + std::to_string(contacts) +
                       (contacts == 1 ? " contact" : " contacts"),
                   tk::MsgKind::Information);
}

// An empty record means there is nothing to write back, so the report is left alone. The folder
// has to be restored first, because the report is written inside it.
bool TForm1::restoreReport() {
  tk::FileSystem& fs = app().files();
  tk::Path path = reportPath();
  if (logFolder_.empty() || reportRecord.size() == 0 || !fs.absent(path)) return false;
  restoreFolder();
  fs.writeBeside(path, reportRecord.bytes());
  return true;
}

// Until createLog or a continued log has set reportPath_, the name follows what Edit1 reads now;
// afterwards edits to the box no longer move the report.
tk::Path TForm1::reportPath() const {
  return reportPath_.empty() ? logFolder_ / (Edit1.text() + ".cbr") : reportPath_;
}

tk::Path TForm1::journalPath() const { return journalPath_.empty() ? logFolder_ / journal::kFileName : journalPath_; }
