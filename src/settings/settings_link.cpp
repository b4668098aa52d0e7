// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_link.h"

#include <QFile>
#include <cstdio>

#include "app/program.h"
#include "radio/station_link.h"
#include "toolkit/text.h"
#include "tour/tour_window.h"

namespace {

std::string address(const std::optional<radio::Endpoint>& e) {
  if (!e) return {};
  std::string host = e->host.find(':') == std::string::npos ? e->host : "[" + e->host + "]";
  return host + ":" + std::to_string(e->port);
}

}  // namespace

SettingsWindow::Values valuesOf(const radio::Settings& s) {
  SettingsWindow::Values v;
  v["rig/address"] = address(s.rig);
  v["keyer/address"] = s.keyerRig ? "rig" : address(s.keyer);
  v["keyer/wpm"] = std::to_string(s.wpm);
  v["keyer/rst"] = s.rst;
  v["keyer/cut_numbers"] = s.cutNumbers ? "true" : "false";
  v["keyer/esm"] = s.esm ? "true" : "false";
  for (size_t i = 0; i < s.messages.size(); ++i) v["keyer/f" + std::to_string(i + 1)] = s.messages[i];
  v["tour/callsigns"] = s.callsigns;
  for (const auto& [key, value] : s.station) v["station/" + key] = value;
  return v;
}

SettingsLink::SettingsLink(Program& program, radio::StationLink& station, tk::FileSystem& files, QString path)
    : program_(program), station_(station), files_(files), path_(std::move(path)) {
  SettingsWindow& window = program_.settingsWindow;
  window.inForce = [this] { return inForce(); };
  window.onSave = [this](const SettingsWindow::Values& v) { return save(v); };
  program_.Form1.keepStation = [this](const TForm1::StationData& s) { keepStation(s); };
}

SettingsLink::~SettingsLink() {
  program_.settingsWindow.inForce = nullptr;
  program_.settingsWindow.onSave = nullptr;
  program_.Form1.keepStation = nullptr;
}

void SettingsLink::keepStation(const TForm1::StationData& station) {
  std::string problem;
  if (!radio::keepSettings(files_, path_, {{QStringLiteral("station"), station}}, &problem)) {
    std::fprintf(stderr, "ravnik: %s: station data not kept: %s\n", qPrintable(path_), problem.c_str());
    // The operator would otherwise expect them at the next start.
    program_.app.messageDlg("The station data were not kept: " + tk::fromUtf8(path_.toStdString()) + ": " +
                                tk::fromUtf8(problem) + ".",
                            tk::MsgKind::Information);
    return;
  }
  kept_ = station;
}

SettingsWindow::Values SettingsLink::inForce() {
  radio::Settings s = station_.settings();
  if (kept_) s.station = *kept_;
  SettingsWindow::Values v = valuesOf(s);
  // Station data never kept: the boxes the log was made with.
  for (const auto& [key, box] : program_.Form1.stationData())
    v.try_emplace("station/" + key, box);
  return v;
}

std::optional<SettingsWindow::Refusal> SettingsLink::save(const SettingsWindow::Values& values) {
  radio::Loaded loaded = radio::parseSettings(values, {}, QFile::encodeName(path_).toStdString());
  if (!loaded.bad.empty()) {
    const radio::Loaded::Bad& b = loaded.bad.front();
    return SettingsWindow::Refusal{b.key, b.value, b.why};
  }
  radio::Groups groups;
  for (const auto& [key, value] : values) {
    auto slash = key.find('/');
    groups[QString::fromStdString(key.substr(0, slash))][key.substr(slash + 1)] = value;
  }
  std::string problem;
  if (!radio::keepSettings(files_, path_, groups, &problem)) return SettingsWindow::Refusal{{}, {}, problem};

  std::string oldList = station_.settings().callsigns;
  radio::Settings& s = loaded.settings;
  // The window does not edit the cluster link: it stays as it is.
  const radio::Settings& before = station_.settings();
  s.cluster = before.cluster;
  s.clusterLogin = before.clusterLogin;
  s.clusterMaxAge = before.clusterMaxAge;
  kept_ = s.station;
  station_.apply(s);
  if (s.callsigns != oldList) program_.tourWindow.setCallList(s.callsigns);
  // After "Generate " the log's header is written: the data count from the next start.
  if (program_.Form1.visible()) program_.Form1.showKept(s.station);
  return std::nullopt;
}
