// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program: the application and its three windows, created in
// this order; the station window is the main one.
#include <memory>

#include "toolkit/application.h"

class TForm1;
class TForm2;
class TForm3;
class TourWindow;
class SettingsWindow;
class LogWindow;
class BandMap;

class Program {
 public:
  explicit Program(tk::Services services);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  tk::Application app;

 private:
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
  // The tour window, created after the three so their order stays.
  std::unique_ptr<TourWindow> tourWindow_;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  std::unique_ptr<LogWindow> logWindow_;
  std::unique_ptr<BandMap> bandMap_;

 public:
  TForm1& Form1;
  TForm2& Form2;
  TForm3& Form3;
  TourWindow& tourWindow;
  SettingsWindow& settingsWindow;
  LogWindow& logWindow;
  BandMap& bandMap;
  // Serial number of the contact being entered.
  int QsoCounter = 1;
};
