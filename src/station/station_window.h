#pragma once
// The station window: station data for the report header, log creation.
#include <optional>

#include "toolkit/form.h"
#include "toolkit/path.h"

class Program;

// The part of a callsign before its first "/".
tk::Text BaseCall(const tk::Text& call);

// A folder of installed programs, beside which no log is ever made (root
// could write there): the install rules' folder, /usr, /opt, /bin.
bool installedLocation(const tk::Path& folder, const tk::Path& installFolder);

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

  // The report file and the repeat journal in the log folder.
  tk::Path reportPath() const;
  tk::Path journalPath() const;

  // A log left without "END-OF-LOG:", read back to carry on with it.
  struct OpenLog {
    tk::Path folder;
    int contacts = 0;    // "QSO:" lines that still parse
    int lastSent = 0;    // highest sent number among them
    tk::Text lastCall;   // callsign worked in the last of them
  };
  // The log in `folder` for the report `reportName`; nothing when there is
  // no report or it is finished.
  std::optional<OpenLog> openLog(const tk::Path& folder, const tk::Text& reportName);
  // Starts the QSO window on this log folder without asking, as "Generate "
  // answered with Yes would. False when the folder holds no open log.
  bool continueLog(const tk::Path& folder);

 private:
  // The newest open log among the folders a new log would step past.
  std::optional<OpenLog> unfinishedLog(const tk::Path& base, const tk::Text& reportName);
  // The QSO window goes on where the log left off.
  void carryOn(const OpenLog& log);
  static tk::Text continueQuestion(const OpenLog& log);
  // A new log in `folder`: the empty journal and the report's header.
  void createLog(const tk::Path& folder);
  std::optional<OpenLog> continuing_;
  // Folder in which log folders are made.
  tk::Path logRoot();
  // The log folder for this callsign and date that holds no earlier log.
  tk::Path freeLogFolder(const tk::Path& base, const tk::Text& reportName);

  Program& program_;
  // The log folder; Edit6 shows it, this keeps every byte of its name.
  tk::Path logFolder_;
};
