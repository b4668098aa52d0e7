// SPDX-License-Identifier: GPL-3.0-or-later
// The contact fields from the worked callsign to the recorded line.
#include <utility>

#include "app/program.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

namespace {
void trimBox(tk::Edit& box) { box.setText(tk::trim(box.text())); }
}  // namespace

void TForm2::CallKeyPress(char& key) {
  trimBox(Call);
  bool prompted = false;
  if (ListBox1.itemIndex() == -1) {
    app().messageDlg("Band?", tk::MsgKind::Custom);
    ListBox1.setItemIndex(1);
    prompted = true;
  }
  tk::Text band = bandToken();
  tk::Text tour = tourLabel();
  if (!tk::endsField(key)) return;
  Call.setText(tk::upperAscii(Call.text()));
  repeatCheck(key, band, tour);
  if (Call.text().empty()) {
    app().messageDlg("Call??", tk::MsgKind::Information);
    Call.setText(program_.Form1.Edit1.text());
    prompted = true;
  }
  Edit4.setFocus();
  Edit7.setText(tk::upperAscii(program_.Form1.Edit1.text()));
  if (key == tk::kEnter && !prompted && app().focused() == &Edit4 && onEnterTakesCall) onEnterTakesCall();
}

void TForm2::Edit4KeyPress(char& key) {
  trimBox(Edit4);
  if (!tk::endsField(key)) return;
  if (Edit4.text().empty()) app().messageDlg("RST?", tk::MsgKind::Custom);
  Edit5.setFocus();
}

void TForm2::Edit5KeyPress(char& key) {
  trimBox(Edit5);
  if (!tk::endsField(key)) return;
  if (Edit5.text().empty()) app().messageDlg("NR QSO?", tk::MsgKind::Custom);
  Edit5.setText(qso::completeReceivedNumber(Edit5.text()));
  Edit6.setFocus();
}

void TForm2::Edit6KeyPress(char& key) {
  trimBox(Edit6);
  if (!tk::endsField(key)) return;
  if (Edit6.text().empty()) app().messageDlg("Suffics?", tk::MsgKind::Custom);
  Edit8.setFocus();
  Edit6.setText(tk::upperAscii(Edit6.text()));
}

void TForm2::Edit8KeyPress(char& key) {
  trimBox(Edit8);
  if (!tk::endsField(key)) return;
  if (Edit8.text().empty()) app().messageDlg("RST?", tk::MsgKind::Custom);
  // The number is this program's, on disk, before the line shows it.
  takeNumber();
  qso::LineFields f;
  f.band = ListBox1.selectedItem();
  f.date = Edit2.text();
  f.time = Edit3.text();
  f.ownCall = program_.Form1.Edit1.text();
  f.sentRst = Edit8.text();
  f.sentNumber = Edit9.text();
  f.sentSuffix = Edit10.text();
  f.call = Call.text();
  f.rxRst = Edit4.text();
  f.rxNumber = Edit5.text();
  f.rxSuffix = Edit6.text();
  Edit11.setText(qso::composeLine(f));
  Edit11.setFocus();
}

void TForm2::Edit10KeyPress(char&) { Button1.setVisible(true); }

void TForm2::Edit11Enter() {
  Button1.setVisible(true);
  Button1.setFocus();
  appendJournalRecord();
}

void TForm2::Button1Click() {
  const bool byEnter = std::exchange(recordByEnter_, false);
  // Nothing composed yet: a lone CR would spoil the report.
  if (Edit11.text().empty()) return;
  // The counter never wraps, so a number can never come round again.
  if (program_.QsoCounter > qso::kMaxSerial) throw tk::Error(serialsEnd());
  Edit10.setText(qso::SuffixOf(Call.text()));
  const tk::Text line = Edit11.text();
  TForm1& station = program_.Form1;
  tk::FileSystem& fs = app().files();
  // The contact is on disk before the fields are cleared. A report gone
  // since (deleted, its folder renamed) is made again from what this
  // program wrote and read, and the contact follows it.
  bool restored = false;
  tk::File report = [&] {
    try {
      return fs.appendSynced(station.reportPath(), "\r" + line);
    } catch (const tk::IoError&) {
      if (!station.restoreReport()) throw;
      restored = true;
      return fs.appendSynced(station.reportPath(), "\r" + line);
    }
  }();
  station.reportRecord.appendLine(line);
  tk::LaterErrors later(app());
  if (byEnter && onEnterRecords) later.run([&] { onEnterRecords(); });
  // From here on it is recorded: a failed close or journal read is shown
  // once the window has moved on, so the contact never goes out twice and
  // the next one never gets its number.
  later.run([&] { report.close(); });
  // Its record failed when the line was composed: the journal must hold
  // every number sent, so it is tried again now.
  if (journaledLine_ != Edit11.text()) later.run([&] { appendJournalRecord(); });
  for (tk::Edit* box : {&Call, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit11, &Edit14}) box->setText("");
  Edit14.setVisible(false);
  later.run([&] { Call.setFocus(); });
  Button1.setVisible(false);
  ++program_.QsoCounter;
  showNextNumber();
  if (onRecorded) later.run([&] { onRecorded(line); });
  if (restored) later.run([&] { station.sayReportRestored(); });
  later.report();
}
