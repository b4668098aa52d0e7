// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif/export_file.h"

#include <cstdio>
#include <ostream>

#include "adif/adif.h"
#include "app/program.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

namespace adif {

namespace {

// The last name of a path, as the system spells it.
std::string nativeName(const tk::Path& path) { return path.native().substr(path.native().rfind('/') + 1); }
tk::Text fileName(const tk::Path& path) { return tk::fromUtf8(nativeName(path)); }

}  // namespace

namespace {

// A file beside the report: its ".cbr" replaced by `extension`, or that added.
tk::Path besideReport(const tk::Path& reportPath, const char* extension) {
  std::string name = nativeName(reportPath), bytes = reportPath.native();
  if (name.size() > 4 && tk::upperAscii(name.substr(name.size() - 4)) == ".CBR")
    return tk::Path::native(bytes.substr(0, bytes.size() - 4) + extension);
  return tk::Path::native(bytes + extension);
}

// Far above the lines of any log.
constexpr std::size_t kFrequencyFileLimit = 64 << 20;

// The frequencies kept beside the report; none when there is no such file
// or it cannot be read: FREQ is only left out then.
std::map<long long, long long> keptFrequencies(tk::FileSystem& fs, const tk::Path& report) {
  try {
    return parseFrequencies(fs.readRegular(frequencyPathFor(report), kFrequencyFileLimit));
  } catch (const tk::IoError&) {
    return {};
  }
}

}  // namespace

tk::Path pathFor(const tk::Path& reportPath) { return besideReport(reportPath, ".adi"); }

tk::Path frequencyPathFor(const tk::Path& reportPath) { return besideReport(reportPath, ".frq"); }

void keepFrequency(tk::FileSystem& fs, const tk::Path& report, std::string_view sentNumber, long long hz) {
  tk::Path path = frequencyPathFor(report);
  tk::File file = fs.exists(path) ? fs.append(path) : fs.create(path);
  file.write(frequencyLine(sentNumber, hz));
  file.close();
}

std::string timestamp(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d %H%M%S", &utc);
  return text;
}

int exportCommand(tk::FileSystem& fs, const tk::Path& report, const tk::Path& out, const std::string& created,
                  std::ostream& err) {
  auto failed = [&](const tk::Path& path, const tk::IoError& e) {
    err << "ravnik: " << path.native() << ": " << tk::systemErrorText(e.err()) << "\n";
    return 1;
  };
  // Renamed over, the report would be gone; a hard link to it would be cut.
  if (fs.sameFile(report, out)) {
    err << "ravnik: " << out.native() << ": is the report itself; nothing written\n";
    return 2;
  }
  std::string bytes;
  try {
    bytes = fs.readAll(report);
  } catch (const tk::IoError& e) {
    return failed(report, e);
  }
  // Written in its parts: a long export is never copied whole.
  Parts e = partsOf(bytes, {RAVNIK_VERSION, created, fileName(report), keptFrequencies(fs, report)});
  std::vector<std::string_view> pieces{e.head};
  pieces.insert(pieces.end(), e.records.begin(), e.records.end());
  try {
    fs.writeBeside(out, pieces);
  } catch (const tk::IoError& error) {
    return failed(out, error);
  }
  for (const Export::Skipped& s : e.skipped)
    err << nativeName(report) << ":" << s.lineNumber << ": not exported: " << tk::toUtf8(s.line) << "\n";
  return e.skipped.empty() ? 0 : 1;
}

BesideReport::BesideReport(Program& program, std::string_view saved, std::shared_ptr<const void> holder)
    : program_(program), holder_(std::move(holder)) {
  tk::Application& app = program.app;
  tk::Path report = program.Form1.reportPath();
  path_ = pathFor(report);
  temp_ = path_ + ".saving";
  // When the file was made is no contest data: the system's own UTC, not
  // the offset box.
  tk::DateTime ut = app.clock().utc();
  char created[32];
  std::snprintf(created, sizeof created, "%04d%02d%02d %02d%02d%02d", ut.year, ut.month, ut.day, ut.hour, ut.minute,
                ut.second);
  // The files are read here: the thread only turns bytes into bytes.
  Header header{RAVNIK_VERSION, created, fileName(report), keptFrequencies(app.files(), report)};
  build_.emplace(saved, std::move(header));
}

BesideReport::~BesideReport() {
  build_.reset();
  // Not renamed into place: the report was not saved.
  if (file_) {
    file_.reset();
    program_.app.files().remove(temp_);
  }
}

void BesideReport::failed(const tk::IoError& error) {
  failure_ = "Cannot create file \"" + path_.text() + "\". " + tk::systemErrorText(error.err());
  file_.reset();
  program_.app.files().remove(temp_);
}

void BesideReport::writeTemporary() {
  written_ = true;
  tk::FileSystem& fs = program_.app.files();
  try {
    // Made afresh: a link planted in its place is never written through.
    file_.emplace(fs.createFresh(temp_));
    // Each piece on its way to the disk as soon as it is made, after the
    // head of an export that leaves no line out, as nearly every one does.
    std::vector<std::string> records;
    file_->write(build_->headIfNoneSkipped());
    for (size_t i = 0; i < build_->pieces(); ++i) {
      records.push_back(build_->takeRecords(i));
      file_->write(records.back());
      file_->startWriteback();
    }
    if (!build_->skipped().empty()) {
      // The head names the lines left out: written again with it.
      file_.reset();
      file_.emplace(fs.createFresh(temp_));
      file_->write(build_->head());
      for (const std::string& r : records) file_->write(r);
      file_->startWriteback();
    }
  } catch (const tk::IoError& error) {
    failed(error);
  }
}

void BesideReport::finish() {
  if (!written_) writeTemporary();
  tk::FileSystem& fs = program_.app.files();
  try {
    if (file_) {
      tk::File file = std::move(*file_);
      file_.reset();
      fs.putInPlace(std::move(file), temp_, path_);
    }
  } catch (const tk::IoError& error) {
    failed(error);
  }
  if (!failure_.empty()) program_.app.reportError(failure_);
}

}  // namespace adif
