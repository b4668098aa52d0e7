// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window over the settings file and the running program: it
// opens with the settings in force; Save checks the values by the rules
// the file is read with, writes them in one go and puts them in force.
#include <QString>
#include <optional>

#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "station/station_data.h"

class Program;
namespace radio {
class StationLink;
}

class SettingsLink {
 public:
  // `start` holds the settings read at the start; the links' part is in
  // force in `station`.
  SettingsLink(Program& program, radio::StationLink& station, tk::FileSystem& files,
               QString path = settings::settingsPath(), const settings::Settings& start = {});
  ~SettingsLink();
  SettingsLink(const SettingsLink&) = delete;
  SettingsLink& operator=(const SettingsLink&) = delete;

  // "Generate " keeps the station data in the file; the window offers them.
  void keepStation(const StationData& station);

 private:
  SettingsWindow::Values inForce();
  std::optional<SettingsWindow::Refusal> save(const SettingsWindow::Values& values);

  Program& program_;
  radio::StationLink& station_;
  tk::FileSystem& files_;
  QString path_;
  // In force beside the links' part: the tour window's list, and the
  // station data read at the start or last kept.
  std::string callsigns_;
  StationData stationData_;
};
