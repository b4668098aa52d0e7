// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO window's repeat journal: reading it on entry into Call, the repeat
// check and appending a record for each composed contact.
#include <algorithm>
#include <optional>

#include "app/program.h"
#include "journal/repeat.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

void TForm2::CallEnter() {
  Edit14.setText("");
  Edit14.setVisible(false);
  readJournal();
}

void TForm2::readJournal() {
  // Before "Generate " has stored the log folder there is no journal yet.
  if (program_.Form1.Edit6.text().empty()) return;
  tk::FileSystem& fs = app().files();
  tk::Path path = program_.Form1.journalPath();
  if (!fs.exists(path)) return;
  // Only what was appended since the last entry is read; a journal edited or
  // replaced from outside is read whole.
  std::string bytes;
  if (fs.readSince(path, journalMark_, bytes)) journalInBox_ = false;
  // Our own records come back with the rest.
  unreadRecords_.clear();
  if (bytes.empty()) return;
  // An empty journal leaves the box as it was, so the first records replace it.
  if (journalInBox_) {
    Edit12.appendText(bytes);
    journalIndex_.append(bytes);
  } else {
    Edit12.setText(bytes);
    journalIndex_.reset(Edit12.text());
    app().platform().packMemory();
  }
  journalInBox_ = true;
}

void TForm2::repeatCheck(char key, const tk::Text& band, const tk::Text& tour) {
  tk::Text call = tk::trim(Call.text());
  Edit13.setText(call + tk::trim(band) + tk::trim(tour));
  // Only CallEnter changes the journal text; should anything else, the
  // index must not answer for another text.
  if (journalIndex_.size() != Edit12.text().size()) journalIndex_.reset(Edit12.text());
  if (!journalIndex_.worked(Edit12.text(), call, tk::trim(band), tk::trim(tour))) return;
  Edit14.setVisible(true);
  Edit14.setText(tk::fromUtf8(key == tk::kEnter ? "Agn QSO(Повтор)" : "(Agn QSO(Повтор))"));
}

void TForm2::appendJournalRecord() {
  tk::Text band = bandToken();
  tk::Text tour = tourLabel();
  tk::FileSystem& fs = app().files();
  TForm1& station = program_.Form1;
  const tk::Text record = journal::record(tk::trim(Call.text()), band, tour, Edit3.text(), Edit9.text());
  bool reportRestored = false;
  std::optional<long> journalRestored;  // with this many records
  try {
    fs.appendDurably(station.journalPath(), record);
  } catch (const tk::IoError&) {
    // The log folder renamed or deleted: made again, with the report, before
    // the contact goes out. The journal alone deleted: made again from what
    // this run read and wrote, so the repeat warnings and the next start's
    // numbers go on.
    if (station.restoreReport()) {
      reportRestored = true;
    } else {
      journalRestored = restoreJournal();
      if (!journalRestored) throw;
    }
    fs.appendDurably(station.journalPath(), record);
  }
  unreadRecords_ += record;
  journaledLine_ = Edit11.text();
  if (reportRestored) station.sayReportRestored();
  if (journalRestored) sayJournalRestored(*journalRestored);
}

std::optional<long> TForm2::restoreJournal() {
  tk::Text known = journalKnown();
  if (!program_.Form1.restoreJournal()) return std::nullopt;
  return std::count(known.begin(), known.end(), '\r');
}

void TForm2::sayJournalRestored(long records) const {
  app().messageDlg("The repeat journal was missing; it was written again with its " + std::to_string(records) +
                       (records == 1 ? " record" : " records"),
                   tk::MsgKind::Information);
}

void TForm2::Edit11KeyPress(char& key) {
  if (tk::endsField(key)) appendJournalRecord();
}
