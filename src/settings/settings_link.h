// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window over the settings file and the running program: it
// opens with the settings in force; Save checks the values by the rules
// the file is read with, writes them in one go and puts them in force.
#include <QString>
#include <optional>

#include "radio/settings.h"
#include "settings/settings_window.h"
#include "station/station_window.h"

class Program;
namespace radio {
class StationLink;
}

// Settings as the settings file would hold them.
SettingsWindow::Values valuesOf(const radio::Settings& s);

class SettingsLink {
 public:
  SettingsLink(Program& program, radio::StationLink& station, tk::FileSystem& files,
               QString path = radio::settingsPath());
  ~SettingsLink();
  SettingsLink(const SettingsLink&) = delete;
  SettingsLink& operator=(const SettingsLink&) = delete;

  // "Generate " keeps the station data in the file; the window offers them.
  void keepStation(const TForm1::StationData& station);

 private:
  SettingsWindow::Values inForce();
  std::optional<SettingsWindow::Refusal> save(const SettingsWindow::Values& values);

  Program& program_;
  radio::StationLink& station_;
  tk::FileSystem& files_;
  QString path_;
  // The station data last kept: the settings in force hold those of the start.
  std::optional<TForm1::StationData> kept_;
};
