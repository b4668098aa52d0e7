// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_link.h"

#include <QFile>
#include <cstdio>

#include "app/program.h"
#include "editor/editor_window.h"
#include "radio/links.h"
#include "radio/probe.h"
#include "radio/station_link.h"
#include "station/station_window.h"
#include "toolkit/text.h"
#include "tour/tour_window.h"

// Connects the settings window to the settings file and to the running links. The constructor
// installs the window's callbacks and notes which addresses came from the command line. After that
// the window asks inForce for what to show, tryLink to test a link, and save to check, write and
// apply the boxes, strictly in that order. keepStation writes the station data alone. The callsign
// list, station data and font held here change only after a successful write.
SettingsLink::SettingsLink(Program& program, radio::StationLink& station, tk::FileSystem& files, QString path,
                           const settings::Settings& start, const settings::CommandLine& options)
    : program_(program),
      station_(station),
      files_(files),
      path_(std::move(path)),
      callsigns_(start.callsigns),
      stationData_(start.station),
      editorFixedFont_(start.editorFixedFont) {
  SettingsWindow& window = program_.settingsWindow;
  program_.Form3.setFixedFont(editorFixedFont_);
  settings::Values shown = settings::valuesOf(start);
  const struct {
    const char* key;
    const std::optional<std::string>& option;
    const char* name;
  } given[] = {{"rig/address", options.rig, "--rig"},
               {"keyer/address", options.keyer, "--keyer"},
               {"cluster/address", options.cluster, "--cluster"}};
  for (const auto& g : given) {
    if (!g.option) continue;
    // Kept as valuesOf spells it, which is what the window shows, and not as it was typed on the
    // command line. That way save can compare the box with it to tell whether the operator changed
    // it.
    commandLine_[g.key] = shown[g.key];
    window.commandLine[g.key] = g.name;
  }
  window.onTry = [this](bool rig, const SettingsWindow::Values& v) { tryLink(rig, v); };
  window.inForce = [this] { return inForce(); };
  window.serialPorts = [] { return radio::links().serialPorts(QStringLiteral("/dev/serial/by-id")); };
  window.onSave = [this](const SettingsWindow::Values& v) { return save(v); };
  program_.Form1.keepStation = [this](const StationData& s) { keepStation(s); };
}

// The callbacks capture this object, so the window and Form1 must not hold them once it is gone.
SettingsLink::~SettingsLink() {
  program_.settingsWindow.inForce = nullptr;
  program_.settingsWindow.onSave = nullptr;
  program_.settingsWindow.serialPorts = nullptr;
  program_.settingsWindow.onTry = nullptr;
  program_.settingsWindow.commandLine.clear();
  program_.Form1.keepStation = nullptr;
}

void SettingsLink::keepStation(const StationData& station) {
  std::string problem;
  // Only the station group is handed over, so the lines of the other groups in the file are left
  // as they are.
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

// Takes the links' part from the station link, not from what was read at the start. The log's
// boxes fill gaps only, since try_emplace leaves a key that is already there alone.
SettingsWindow::Values SettingsLink::inForce() {
  SettingsWindow::Values v = settings::valuesOf({station_.settings(), callsigns_, stationData_, editorFixedFont_});
  // Station data never kept: the boxes the log was made with.
  for (const auto& [key, box] : program_.Form1.stationData())
    v.try_emplace("station/" + key, box);
  return v;
}

std::optional<SettingsWindow::Refusal> SettingsLink::save(const SettingsWindow::Values& values) {
  // The command line is passed empty so that the boxes alone are judged; its options would
  // otherwise replace the addresses just typed.
  settings::Loaded loaded = settings::parseSettings(values, {}, QFile::encodeName(path_).toStdString());
  // The first bad value ends the save before anything is written or applied. Unknown keys reach
  // only `problems` and do not stop it.
  if (!loaded.bad.empty()) {
    const settings::Loaded::Bad& b = loaded.bad.front();
    return SettingsWindow::Refusal{b.key, b.value, b.why};
  }
  settings::Groups groups;
  for (const auto& [key, value] : values) {
    // The command line's address as shown: the file keeps its own.
    if (auto given = commandLine_.find(key); given != commandLine_.end() && given->second == value) continue;
    // Splits at the first slash: "keyer/f1" goes into group "keyer" as "f1".
    auto slash = key.find('/');
    groups[QString::fromStdString(key.substr(0, slash))][key.substr(slash + 1)] = value;
  }
  std::string problem;
  // The empty key tells the window that no box is to blame, so it shows the reason alone.
  if (!settings::keepSettings(files_, path_, groups, &problem)) return SettingsWindow::Refusal{{}, {}, problem};

  settings::Settings& s = loaded.settings;
  // Changed in the window, an address is the file's from now on.
  for (auto it = commandLine_.begin(); it != commandLine_.end();)
    if (values.count(it->first) && values.at(it->first) != it->second) {
      // Dropped here and in the window, so that a later save writes the address even if it is set
      // back to the option's value. The window's entry goes first because `it->first` is gone once
      // this one is erased.
      program_.settingsWindow.commandLine.erase(it->first);
      it = commandLine_.erase(it);
    } else {
      ++it;
    }
  stationData_ = s.station;
  editorFixedFont_ = s.editorFixedFont;
  program_.Form3.setFixedFont(editorFixedFont_);
  // A try still holding a Winkeyer's port would keep the new link from it.
  keyerProbe_.reset();
  station_.apply(s.radio);
  if (s.callsigns != callsigns_) program_.tourWindow.setCallList(s.callsigns);
  callsigns_ = s.callsigns;
  // After "Generate " the log's header is written: the data count from the next start.
  if (program_.Form1.visible()) program_.Form1.showKept(s.station);
  return std::nullopt;
}

void SettingsLink::tryLink(bool rig, const SettingsWindow::Values& values) {
  SettingsWindow& window = program_.settingsWindow;
  const char* what = rig ? "Rig: " : "Keyer: ";
  // Captures the window and a pointer to a string literal, nothing local to this call, so a probe
  // can still answer after tryLink has returned.
  auto show = [&window, what](const std::string& text) { window.showTried(what + tk::fromUtf8(text) + "."); };
  // The boxes as Save would read them, with the same words for a bad value.
  settings::Loaded loaded = settings::parseSettings(values, {}, "");
  // A keyer that keys through the rig needs the rig's address too, so a bad one stops that try as
  // well. Bad values of groups the link does not use are passed over.
  for (const settings::Loaded::Bad& b : loaded.bad)
    if (b.key.starts_with(rig ? "rig/" : "keyer/") || (!rig && loaded.settings.radio.keyerRig && b.key == "rig/address"))
      return show("\"" + b.value + "\" " + b.why);
  const radio::Settings& r = loaded.settings.radio;
  std::unique_ptr<radio::Probe>& probe = rig ? rigProbe_ : keyerProbe_;
  // The earlier probe ends before the new try is judged, even if that try then stops for want of
  // an address.
  probe.reset();
  auto answer = [show](const std::string& text) { show(text); };
  if (rig || r.keyerRig) {
    if (!r.rig) return show("no rig address set");
    probe = std::make_unique<radio::Probe>(rig ? radio::Probe::What::Frequency : radio::Probe::What::RigKeying, *r.rig,
                                           answer);
  } else if (r.keyer) {
    probe = std::make_unique<radio::Probe>(radio::Probe::What::CwdaemonKeying, *r.keyer, answer);
  } else if (!r.winkeyer.empty()) {
    // A text returned here is already the answer, and no probe is made for the port.
    if (std::optional<std::string> inForce = station_.tryWinkeyer(r.winkeyer)) return show(*inForce);
    probe = std::make_unique<radio::Probe>(r.winkeyer, radio::winkeyer::Setup{r.wpm, r.sidetoneHz, r.pttLeadMs, r.pttTailMs},
                                           answer);
  } else {
    show("no keyer chosen");
  }
}
