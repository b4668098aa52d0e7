// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_window.h"

#include <algorithm>
#include <cerrno>

#include "adif/export_file.h"
#include "app/program.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

tk::Text crlfLines(std::string_view text) {
  tk::Text r;
  r.reserve(text.size() + text.size() / 32);
  // A line at a time, the next CR and the next LF each looked for by
  // memchr: a report of a million lines is made at the speed of a copy.
  size_t cr = text.find('\r'), lf = text.find('\n');
  for (size_t i = 0; i < text.size();) {
    size_t end = std::min(cr, lf);
    if (end == std::string_view::npos) {
      r.append(text.substr(i));
      break;
    }
    r.append(text.substr(i, end - i));
    r += "\r\n";
    i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (cr < i) cr = text.find('\r', i);
    if (lf < i) lf = text.find('\n', i);
  }
  return r;
}

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

constexpr std::string_view kEnd = "END-OF-LOG:";

tk::Error cannotOpen(const tk::Path& path, const tk::IoError& e) {
  return tk::Error("Cannot open file \"" + path.text() + "\". " + tk::systemErrorText(e.err()));
}

tk::Error cannotCreate(const tk::Path& path, const tk::IoError& e) {
  return tk::Error("Cannot create file \"" + path.text() + "\". " + tk::systemErrorText(e.err()));
}

tk::Error cannotSave(const tk::Path& path, const std::string& why) {
  return tk::Error("Cannot save file \"" + path.text() + "\". " + why);
}

}  // namespace

std::string_view endOfLogAddition(std::string_view text) {
  // A finish whose save failed has added the line already.
  std::string_view body = text;
  while (!body.empty() && isLineBreak(body.back())) body.remove_suffix(1);
  if (body.ends_with(kEnd)) {
    body.remove_suffix(kEnd.size());
    if (body.empty() || isLineBreak(body.back())) return {};
  }
  if (text.empty() || isLineBreak(text.back())) return "END-OF-LOG:\r\n";
  return "\r\nEND-OF-LOG:";
}

std::optional<std::pair<size_t, size_t>> earlierEndOfLog(std::string_view text) {
  for (size_t at = text.find(kEnd); at != std::string_view::npos; at = text.find(kEnd, at + 1)) {
    size_t next = at + kEnd.size();
    if ((at > 0 && !isLineBreak(text[at - 1])) || (next < text.size() && !isLineBreak(text[next]))) continue;
    next += text.compare(next, 2, "\r\n") == 0 ? 2 : next < text.size() ? 1 : 0;
    std::string_view rest = text.substr(next);
    if (!std::all_of(rest.begin(), rest.end(), isLineBreak)) return std::pair{at, next};
  }
  return std::nullopt;
}

tk::Text withEndOfLog(const tk::Text& text) { return text + std::string(endOfLogAddition(text)); }

TForm3::TForm3(Program& program)
    : tk::Form(program.app, "Form3"),
      Memo1(add<tk::Memo>("Memo1")),
      Label1(add<tk::Label>("Label1")),
      Image1(add<tk::Image>("Image1")),
      Button1(add<tk::Button>("Button1")),
      Button3(add<tk::Button>("Button3")),
      Button2(add<tk::Button>("Button2")),
      program_(program) {
  setCaption(tk::fromUtf8("Завершение работы в тесте, проверка и завершение отчёта."));
  geometry = {47, -9, 743, 492};
  font = {11, false};
  Memo1.geometry = {16, 0, 665, 321};
  Memo1.font = {13, true};
  Memo1.tabOrder = 0;
  Memo1.setText("Memo1");
  Label1.geometry = {112, 352, 0, 0};
  Label1.font = {16, true};
  Label1.setCaption(tk::fromUtf8("Не тяните с отправкой отчёта!"));
  Label1.hint = "Don't put off sending the report!";
  Image1.geometry = {408, 328, 65, 81};
  Image1.picture = "editor";
  Button1.geometry = {16, 424, 217, 33};
  Button1.font = {11, true};
  Button1.setCaption("Save new  text");
  Button1.tabOrder = 1;
  Button2.geometry = {472, 424, 201, 33};
  Button2.font = {13, true};
  Button2.setCaption(tk::fromUtf8("Сохранить отчёт и выйти"));
  Button2.hint = "Save the report and quit";
  Button2.tabOrder = 2;
  Button3.geometry = {272, 424, 153, 33};
  Button3.font = {11, true};
  Button3.setCaption(tk::fromUtf8("Скрыть редактор"));
  Button3.hint = "Hide the editor";
  Button3.tabOrder = 3;

  onActivate = [this] { FormActivate(); };
  Button1.onClick = [this] { Button1Click(); };
  Button2.onClick = [this] { Button2Click(); };
  Button3.onClick = [this] { Button3Click(); };
}

void TForm3::FormActivate() {
  TForm1& station = program_.Form1;
  tk::Path path = station.reportPath();
  tk::FileMark mark;
  std::string bytes;
  // A report gone since the last contact is made again before it is shown.
  bool restored = false;
  try {
    restored = station.restoreReport();
  } catch (const tk::IoError& e) {
    throw cannotCreate(path, e);
  }
  try {
    app().files().readSince(path, mark, bytes);
  } catch (const tk::IoError& e) {
    throw cannotOpen(path, e);
  }
  // What it holds now is what a later rewrite starts from, and what a save
  // compares the file with: one copy for both.
  station.reportRecord.reset(std::move(bytes));
  seenRecord_ = station.reportRecord.size();
  shown_.emplace(station.reportRecord.share());
  // Every byte, NULs included: what follows a NUL must survive the next save.
  // Moved in with the room crlfLines left, which the finish's END-OF-LOG takes.
  Memo1.setText(crlfLines(shown_->bytes()));
  shownRevision_ = Memo1.revision();
  shownPath_ = path;
  shownMark_ = std::move(mark);
  if (restored) station.sayReportRestored();
}

bool TForm3::checkShown(const tk::Path& path) {
  // Only a load of this report makes the memo its text: "Memo1", or the text
  // of another log, must never replace it.
  if (!shown_ || shownPath_ != path) throw cannotSave(path, "The editor has not loaded it");
  tk::FileSystem& fs = app().files();
  if (fs.untouchedSince(path, shownMark_)) return false;
  tk::FileMark mark;
  std::string bytes;
  try {
    fs.readSince(path, mark, bytes);
  } catch (const tk::IoError& e) {
    // Moved away or deleted, its folder too: the save writes it again from
    // the memo rather than leave the operator without one, and the contacts
    // recorded since the memo was loaded go at its end.
    if ((e.err() == ENOENT || e.err() == ENOTDIR) && fs.absent(path)) {
      for (std::string_view line : program_.Form1.reportRecord.linesAfter(seenRecord_)) {
        tk::Text end = Memo1.text().empty() || isLineBreak(Memo1.text().back()) ? tk::Text() : tk::Text("\r\n");
        Memo1.appendText(end + std::string(line));
      }
      seenRecord_ = program_.Form1.reportRecord.size();
      program_.Form1.restoreFolder();
      return true;
    }
    // What cannot be read cannot be compared.
    throw cannotOpen(path, e);
  }
  if (!bytes.starts_with(shown_->bytes()))
    throw cannotSave(path, "It was changed since it was loaded. Open the editor again to load it");
  shownMark_ = std::move(mark);
  if (bytes.size() == shown_->bytes().size()) return false;
  // Contacts recorded since the load: shown at the end of the operator's
  // text, for a save that keeps them.
  seenRecord_ = program_.Form1.reportRecord.size();
  Memo1.appendText(std::string_view(crlfLines(bytes)).substr(crlfLines(shown_->bytes()).size()));
  shown_ = std::move(bytes);
  throw cannotSave(path,
                   "Contacts were recorded since it was loaded; they are now at the end of the text. "
                   "Check it and save again");
}

tk::FileMark replaceReport(tk::FileSystem& fs, const tk::Path& path, std::string_view text,
                           const std::function<void()>& whileSyncing) {
  // Written beside the report and renamed over it: a full disk can never
  // leave a report cut short.
  tk::Path temp = path + ".saving";
  try {
    fs.requireWritable(path);
    // One left by a crash may be read-only, or a link planted there.
    tk::File file = fs.createFresh(temp);
    tk::FileMark written;
    try {
      file.write(text);
    } catch (const tk::IoError&) {
      throw tk::Error("Stream write error");
    }
    if (whileSyncing) {
      file.startWriteback();
      whileSyncing();
    }
    try {
      file.sync();
      written = file.mark(text);
      file.close();
    } catch (const tk::IoError&) {
      throw tk::Error("Stream write error");
    }
    // One generation back, so a slip can be undone by hand.
    fs.keepBackup(path, path + ".bak");
    fs.rename(temp, path);
    return written;
  } catch (const tk::IoError& e) {
    fs.remove(temp);
    throw cannotCreate(path, e);
  } catch (...) {
    fs.remove(temp);
    throw;
  }
}

void syncReplaced(tk::FileSystem& fs, const tk::Path& path) {
  // The rename reaches the disk only with the folder.
  try {
    fs.syncFolder(path.folder());
  } catch (const tk::IoError& e) {
    throw cannotCreate(path, e);
  }
}

bool TForm3::unsaved() const {
  return visible() && shown_ && Memo1.revision() != shownRevision_ && Memo1.text() != crlfLines(shown_->bytes());
}

bool TForm3::save(const tk::Text& text, bool last, const std::function<void()>& whileSyncing) {
  tk::FileSystem& fs = app().files();
  tk::Path path = program_.Form1.reportPath();
  bool missing = checkShown(path);
  tk::FileMark written = replaceReport(fs, path, text, whileSyncing);
  // Into the bytes kept before: a long report is copied, not allocated
  // again. The finish's save is the last, unless the folder sync fails.
  if (last)
    shown_.reset();
  else
    shown_ = text;
  shownMark_ = std::move(written);
  program_.Form1.reportRecord.reset(text);
  seenRecord_ = program_.Form1.reportRecord.size();
  try {
    syncReplaced(fs, path);
  } catch (...) {
    // The finish is tried again over the report just written.
    if (last) shown_ = text;
    throw;
  }
  return missing;
}

void TForm3::sayRewritten() {
  app().messageDlg("The report \"" + program_.Form1.reportPath().text() +
                       "\" was missing. It was written again from the editor's text.",
                   tk::MsgKind::Information);
}

void TForm3::Button1Click() {
  if (save(Memo1.text())) sayRewritten();
}

void TForm3::closeMemo() {
  // A finish that failed left its end line above contacts recorded since:
  // the contest's robot would read none of them.
  if (earlierEndOfLog(Memo1.text())) {
    tk::Text text = Memo1.text();
    while (std::optional<std::pair<size_t, size_t>> line = earlierEndOfLog(text))
      text.erase(line->first, line->second - line->first);
    Memo1.setText(std::move(text));
  }
  // Appended, not set again: the widget adds the line, whatever the size.
  Memo1.appendText(endOfLogAddition(Memo1.text()));
}

void TForm3::Button2Click() {
  // Contacts recorded meanwhile go before the end line.
  checkShown(program_.Form1.reportPath());
  // Nothing changed in the memo since it was set to the report's bytes: the
  // text is made from them rather than read back from the screen, and the
  // memo gets it back once the files are written.
  bool untouched = Memo1.revision() == shownRevision_;
  // The export is built from the final text while the report is written,
  // written beside its name while the report goes to the disk, and put in
  // place only once the report is saved. The bytes as loaded hold the same
  // lines as the text made of them, numbered alike unless an earlier end
  // line is taken out: it starts from them at once.
  bool earlier = untouched && earlierEndOfLog(shown_->bytes());
  std::string_view added;
  // Before the export, which may read it until it is destroyed.
  tk::Text text;
  std::optional<adif::BesideReport> adif;
  if (untouched && !earlier) adif.emplace(program_, shown_->bytes(), shown_->holder());
  if (untouched) {
    text = crlfLines(shown_->bytes());
    while (std::optional<std::pair<size_t, size_t>> line = earlierEndOfLog(text))
      text.erase(line->first, line->second - line->first);
    added = endOfLogAddition(text);
    text += added;
  } else {
    closeMemo();
    text = Memo1.text();
  }
  if (!adif) adif.emplace(program_, text);
  bool missing = false;
  try {
    missing = save(text, true, [&adif] { adif->writeTemporary(); });
  } catch (const std::exception&) {
    // The operator sees the end line where the finish failed.
    if (untouched) closeMemo();
    throw;
  }
  if (missing) sayRewritten();
  adif->finish();
  if (untouched && earlier) {
    closeMemo();
  } else if (untouched) {
    text.resize(text.size() - added.size());
    Memo1.reclaim(std::move(text), shownRevision_);
    Memo1.appendText(added);
  }
  program_.Form2.Button4.click();
  close();
}

void TForm3::Button3Click() { hide(); }
