// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station window: station data for the report header, log creation.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/report_record.h"
#include "station/station_data.h"
#include "toolkit/files.h"

#include "toolkit/form.h"
#include "toolkit/path.h"

class Program;

// The part of a callsign before its first "/".
tk::Text BaseCall(const tk::Text& call);

// A folder of installed programs, beside which no log is ever made (root
// could write there): the install rules' folder, /usr, /opt, /bin.
bool installedLocation(const tk::Path& folder, const tk::Path& installFolder);

// The n-th log folder of a day: `base` itself, then base_2, base_3, ...
tk::Path numberedLog(const tk::Path& base, int n);

// The file beside the day's logs (`base` is the day's first log folder)
// that holds the highest serial number handed out that day.
tk::Path daySequencePath(const tk::Path& base);

// The nine header lines of the report file, each later line after one CR.
tk::Text reportHeader(const tk::Text& callsign, const tk::Text& location, const tk::Text& name,
                      const tk::Text& address, const tk::Text& soapbox1, const tk::Text& soapbox2);

class TForm1 : public tk::Form {
 public:
  explicit TForm1(Program& program);

  tk::Label& Label1;
  tk::Edit& Edit1;
  tk::Label& Label3;
  tk::Edit& Edit3;
  tk::Label& Label2;
  tk::Edit& Edit2;
  tk::Label& Label11;
  tk::Edit& Edit7;
  tk::Label& Label12;
  tk::Edit& Edit8;
  tk::Edit& Edit4;
  tk::Edit& Edit6;
  tk::Image& Image1;
  tk::Label& Label4;
  tk::Button& Button1;
  tk::Button& Button2;

  void Edit1KeyPress(char& key);
  void Edit3KeyPress(char& key);
  void Edit2KeyPress(char& key);
  void Edit7KeyPress(char& key);
  void Edit8KeyPress(char& key);
  void Edit4KeyPress(char& key);
  void Button1KeyPress(char& key);
  void Button1Click();
  void Button2Click();

  // Called by "Generate " with the boxes as the operator left them, so the
  // next start offers them again.
  std::function<void(const StationData&)> keepStation;
  // Fills the boxes from what an earlier start kept; a box whose value is
  // missing or could never have been typed keeps its default.
  void showKept(const StationData& kept);
  // The boxes as they read now.
  StationData stationData();

  // The report file and the repeat journal in the log folder.
  tk::Path reportPath() const;
  tk::Path journalPath() const;
  // The day's sequence of serial numbers; empty before "Generate ".
  const tk::Path& sequencePath() const { return sequencePath_; }

  // The report as this program wrote it or last read it.
  ReportRecord reportRecord;
  // The report is gone (deleted, moved, its folder renamed): makes the
  // folder again where it is missing and writes the report whole from
  // reportRecord, beside it and renamed over it. False when the report is
  // there, or this program never had one (its making failed).
  bool restoreReport();
  // Tells the operator, once, that restoreReport wrote the report again.
  void sayReportRestored();
  // Makes the log folder again where it is missing, with the journal as the
  // QSO window last read it, and holds it.
  void restoreFolder();

  // A log left without "END-OF-LOG:", read back to carry on with it.
  struct OpenLog {
    tk::Path folder;
    tk::Path report, journal;  // as spelled on disk
    bool journalMissing = false;
    std::string bytes;          // the report as read
    bool finished = false;      // it holds "END-OF-LOG:"
    int contacts = 0;           // its "QSO:" lines
    long long lastSent = 0;     // sent number of the last line that reads
    tk::Text lastCall;          // station worked in that line
    long long highest = 0;      // highest number the report and the journal hold
    long long dayHighest = 0;   // highest number of the day, in any log
    std::vector<tk::Text> others;  // the day's other logs, by name
    std::vector<std::string> leftovers;  // temporary files of a save cut short
    std::vector<int> unreadable;  // "QSO:" lines whose number cannot be read
    tk::FolderLock lock;        // the log is this program's while it is held
    int nextSerial() const;
  };
  // The open log in `folder` for the report `reportName`, held for this
  // program; nothing when there is no report, the log is finished or another
  // program holds it, which `why` then says.
  // `held` is set when another program holds it.
  std::optional<OpenLog> openLog(const tk::Path& folder, const tk::Text& reportName, tk::Text* why = nullptr,
                                 bool* held = nullptr);
  // Starts the QSO window on this log folder without asking, as "Generate "
  // answered with Yes would. False when the folder holds no open log that
  // this program may have; `message` says why, or what the operator should
  // know of the log carried on.
  bool continueLog(const tk::Path& folder, tk::Text& message);

 private:
  // One of today's logs of this callsign; `written` is when its report or
  // journal was last written.
  struct DayLog {
    int n;
    tk::Path folder;
    long long written;
  };
  std::vector<DayLog> todaysLogs(const tk::Path& base, const tk::Text& reportName);
  // The highest serial number of the day: every log's report and journal
  // and the day's sequence file.
  long long dayHighest(const tk::Path& base, const tk::Text& reportName);
  // Reads the report and the journal of `log.folder` into `log`; what went
  // wrong, if anything.
  std::optional<tk::Text> readLog(OpenLog& log, const tk::Text& reportName);
  // Today's log written last when it is open and no other program holds
  // it; one held says so.
  std::optional<OpenLog> unfinishedLog(const tk::Path& base, const tk::Text& reportName);
  // The QSO window goes on where the log left off.
  void carryOn(OpenLog& log);
  static tk::Text continueQuestion(const OpenLog& log);
  // What the operator should know of a log carried on, one line each.
  static tk::Text notes(const OpenLog& log);
  // A new log in the first folder of this callsign and date that holds no
  // earlier log and no other program holds: the empty journal and the
  // report's header.
  void createLog(const tk::Path& base, const tk::Text& reportName);
  std::optional<OpenLog> continuing_;
  // Temporary files of a save cut short that the last openLog removed from a finished log.
  std::vector<std::string> clearedLeftovers_;
  // Folder in which log folders are made.
  tk::Path logRoot();
  // The station boxes and their keys in the settings file.
  std::vector<std::pair<const char*, tk::Edit*>> stationBoxes();
  static constexpr size_t kMaxKept = 255;
  // Today's logs of this callsign: `base`, then base_2, base_3, ...; the
  // number of the newest that holds a log, 0 when none does.
  int newestLog(const tk::Path& base, const tk::Text& reportName);

  Program& program_;
  // The log folder; Edit6 shows it, this keeps every byte of its name.
  tk::Path logFolder_;
  tk::Path reportPath_, journalPath_, sequencePath_;
  // Held while the program runs: no second copy writes into this log.
  tk::FolderLock logLock_;
};
