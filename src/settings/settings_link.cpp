// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_link.h"

#include <QFile>
#include <cstdio>

#include "app/program.h"
#include "radio/serial_ports.h"
#include "radio/station_link.h"
#include "station/station_window.h"
#include "toolkit/text.h"
#include "tour/tour_window.h"

SettingsLink::SettingsLink(Program& program, radio::StationLink& station, tk::FileSystem& files, QString path,
                           const settings::Settings& start)
    : program_(program),
      station_(station),
      files_(files),
      path_(std::move(path)),
      callsigns_(start.callsigns),
      stationData_(start.station) {
  SettingsWindow& window = program_.settingsWindow;
  window.inForce = [this] { return inForce(); };
  window.serialPorts = [] { return radio::serialPorts(); };
  window.onSave = [this](const SettingsWindow::Values& v) { return save(v); };
  program_.Form1.keepStation = [this](const StationData& s) { keepStation(s); };
}

SettingsLink::~SettingsLink() {
  program_.settingsWindow.inForce = nullptr;
  program_.settingsWindow.onSave = nullptr;
  program_.settingsWindow.serialPorts = nullptr;
  program_.Form1.keepStation = nullptr;
}

void SettingsLink::keepStation(const StationData& station) {
  std::string problem;
  if (!settings::keepSettings(files_, path_, {{QStringLiteral("station"), station}}, &problem)) {
    std::fprintf(stderr, "ravnik: %s: station data not kept: %s\n", qPrintable(path_), problem.c_str());
    // The operator would otherwise expect them at the next start.
    program_.app.messageDlg("The station data were not kept: " + tk::fromUtf8(path_.toStdString()) + ": " +
                                tk::fromUtf8(problem) + ".",
                            tk::MsgKind::Information);
    return;
  }
  stationData_ = station;
}

SettingsWindow::Values SettingsLink::inForce() {
  SettingsWindow::Values v = settings::valuesOf({station_.settings(), callsigns_, stationData_});
  // Station data never kept: the boxes the log was made with.
  for (const auto& [key, box] : program_.Form1.stationData())
    v.try_emplace("station/" + key, box);
  return v;
}

std::optional<SettingsWindow::Refusal> SettingsLink::save(const SettingsWindow::Values& values) {
  settings::Loaded loaded = settings::parseSettings(values, {}, QFile::encodeName(path_).toStdString());
  if (!loaded.bad.empty()) {
    const settings::Loaded::Bad& b = loaded.bad.front();
    return SettingsWindow::Refusal{b.key, b.value, b.why};
  }
  settings::Groups groups;
  for (const auto& [key, value] : values) {
    auto slash = key.find('/');
    groups[QString::fromStdString(key.substr(0, slash))][key.substr(slash + 1)] = value;
  }
  std::string problem;
  if (!settings::keepSettings(files_, path_, groups, &problem)) return SettingsWindow::Refusal{{}, {}, problem};

  settings::Settings& s = loaded.settings;
  // The window does not edit the cluster link: it stays as it is.
  const radio::Settings& before = station_.settings();
  s.radio.cluster = before.cluster;
  s.radio.clusterLogin = before.clusterLogin;
  s.radio.clusterMaxAge = before.clusterMaxAge;
  stationData_ = s.station;
  station_.apply(s.radio);
  if (s.callsigns != callsigns_) program_.tourWindow.setCallList(s.callsigns);
  callsigns_ = s.callsigns;
  // After "Generate " the log's header is written: the data count from the next start.
  if (program_.Form1.visible()) program_.Form1.showKept(s.station);
  return std::nullopt;
}
