#pragma once
// The station window: station data for the report header, log creation.
#include "toolkit/form.h"

class Program;

// The part of a callsign before its first "/".
tk::Text BaseCall(const tk::Text& call);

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
  tk::Text reportPath() const;
  tk::Text journalPath() const;

 private:
  // Folder in which log folders are made.
  tk::Text logRoot();
  // The log folder for this callsign and date that holds no earlier log.
  tk::Text freeLogFolder(const tk::Text& base, const tk::Text& reportName);

  Program& program_;
};
