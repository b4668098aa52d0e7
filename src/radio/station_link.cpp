// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/station_link.h"

#include <QKeyEvent>
#include <algorithm>
#include <utility>

#include "adif/export_file.h"
#include "app/program.h"
#include "cluster/band_map.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "radio/links.h"
#include "station/station_window.h"
#include "view/program_view.h"

namespace radio {

StationLink::StationLink(view::ProgramView& view, Settings settings, RigLink::Timing rigTiming,
                         cluster::ClusterLink::Timing clusterTiming)
    : view_(view), program_(view.program()), rigTiming_(rigTiming), clusterTiming_(clusterTiming) {
  TForm2& qso = program_.Form2;
  // Enter Sends Message: the call and the exchange once the call is taken,
  // the thanks once the contact is recorded.
  qso.onEnterTakesCall = [this] {
    if (settings_.esm) send(messageText({5, 2}));
  };
  qso.onEnterRecords = [this] {
    if (settings_.esm) send(messageText({3}));
  };
  qso.onRecorded = [this](const tk::Text& line) { keepFrequency(line); };
  // With no keyer the message keys stay the window's (the link takes them
  // otherwise); the operator learns why no CW goes out, unless the settings
  // file's problem already says it.
  windowKeys_ = qso.onFunctionKey;
  qso.onFunctionKey = [this](int n) {
    if (!keying() && n >= 1 && n <= 8 && settings_.fileProblem.empty()) {
      program_.Form2.keyerStatus.setCaption(kKeyingOff);
      program_.Form2.keyerStatus.setVisible(true);
    }
    return windowKeys_ && windowKeys_(n);
  };
  apply(std::move(settings));
}

void StationLink::apply(Settings settings) {
  TForm2& qso = program_.Form2;
  bool rigMoved = !rig_ || settings.rig != settings_.rig;
  bool clusterMoved = !cluster_ || settings.cluster != settings_.cluster;
  // Keying through the rig leaves no cwdaemon link, whatever its address.
  bool keyerMoved = !keyer_ || settings.keyer != settings_.keyer || settings.keyerRig;
  bool winkeyerMoved = settings.winkeyer != settings_.winkeyer || settings.sidetoneHz != settings_.sidetoneHz ||
                       settings.pttLeadMs != settings_.pttLeadMs || settings.pttTailMs != settings_.pttTailMs;
  // Page Up and Page Down hold until the speed setting itself changes.
  if (settings.wpm != settings_.wpm) wpm_ = settings.wpm;
  settings_ = std::move(settings);
  speedSent_ = false;
  rigRefused_ = false;
  if (rigMoved) {
    rig_.reset();
    rigReached_ = false;
    hz_.reset();
    program_.bandMap.setRigFrequency(std::nullopt);
  }
  if (settings_.rig && !rig_) {
    rig_ = links().rig(QString::fromStdString(settings_.rig->host), settings_.rig->port, rigTiming_);
    rig_->onReport = [this](std::optional<long long> hz) { rigReport(hz); };
    qso.rigStatus.setCaption(rigStatus(std::nullopt));
  }
  qso.rigStatus.setVisible(bool(rig_));
  if (keyerMoved) {
    keyer_.reset();
    reached_ = true;
  }
  if (settings_.keyer && !settings_.keyerRig && !keyer_) {
    keyer_ = links().keyer(QString::fromStdString(settings_.keyer->host), settings_.keyer->port);
    keyer_->onReached = [this](bool reached) {
      if (!reached) speedSent_ = false;  // a daemon started later has its own speed
      reached_ = reached;
      showStatus(program_.Form2.keyerStatus, keyerStatusText());
    };
  }
  openWinkeyer(winkeyerMoved);
  if (keying()) qso.keyerStatus.setCaption(keyerStatusText());
  qso.keyerStatus.setVisible(keying());
  if (keying())
    view_.onCommandKey = [this](tk::Form& form, const QKeyEvent& e) { return commandKey(form, e); };
  else
    view_.onCommandKey = nullptr;
  applyCluster(clusterMoved);
  showSettingsProblem();
  view_.sync();
}

void StationLink::openWinkeyer(bool moved) {
  if (moved) winkeyer_.reset();
  if (settings_.winkeyer.empty()) return;
  // The Winkeyer's slowest is above cwdaemon's.
  wpm_ = std::max(wpm_, winkeyer::kMinWpm);
  if (winkeyer_) {
    winkeyer_->setSpeed(wpm_);
    return;
  }
  winkeyer::Setup setup{wpm_, settings_.sidetoneHz, settings_.pttLeadMs, settings_.pttTailMs};
  winkeyer_ = links().winkeyer(QString::fromStdString(settings_.winkeyer), setup);
  winkeyer_->onReached = [this](std::optional<int>) {
    showStatus(program_.Form2.keyerStatus, keyerStatusText());
  };
  winkeyer_->onSpeedPot = [this](int wpm) {
    wpm_ = std::clamp(wpm, kMinWpm, kMaxWpm);
    if (wpm_ != wpm) winkeyer_->setSpeed(wpm_);
    showStatus(program_.Form2.keyerStatus, keyerStatusText());
  };
}

std::optional<std::string> StationLink::tryWinkeyer(const std::string& device) {
  if (!winkeyer_ || settings_.winkeyer != device) return std::nullopt;
  if (winkeyer_->revision()) winkeyer_->sendText("E");
  return winkeyerTried(device, winkeyer_->revision());
}

void StationLink::applyCluster(bool moved) {
  BandMap& map = program_.bandMap;
  map.setMaxAge(settings_.clusterMaxAge * 60LL);
  // The one command the rig link sends that changes the rig.
  map.onTune = [this](long long hz) {
    if (rig_) rig_->command("F " + std::to_string(hz) + "\n");
  };
  if (moved) cluster_.reset();
  if (!settings_.cluster) {
    map.setClusterText(settings_.fileProblem.empty() ? "No cluster address" : "Settings not read");
    return;
  }
  if (cluster_) return;
  auto login = [this] {
    return settings_.clusterLogin.empty() ? tk::upperAscii(tk::trim(program_.Form1.Edit1.text())) : settings_.clusterLogin;
  };
  cluster_ = links().cluster(QString::fromStdString(settings_.cluster->host), settings_.cluster->port, login, clusterTiming_);
  // Spots only go into the list: the band map's view draws a few times a
  // second, whatever the flood.
  cluster_->onSpot = [this](cluster::Spot spot) { program_.bandMap.addSpot(std::move(spot)); };
  cluster_->onState = [this](const std::string& text) {
    program_.bandMap.setClusterText("Cluster " + text);
    view_.sync();
  };
}

// Rig and keyer are off for want of their settings: the operator sees why.
void StationLink::showSettingsProblem() {
  if (settings_.fileProblem.empty()) return;
  TForm2& qso = program_.Form2;
  for (auto [label, on] : {std::pair{&qso.rigStatus, bool(rig_)}, std::pair{&qso.keyerStatus, keying()}}) {
    if (on) continue;
    label->setCaption("Settings not read: " + settings_.fileProblem);
    label->setVisible(true);
  }
}

StationLink::~StationLink() {
  view_.onCommandKey = nullptr;
  program_.Form2.onEnterTakesCall = nullptr;
  program_.Form2.onEnterRecords = nullptr;
  program_.Form2.onRecorded = nullptr;
  program_.Form2.onFunctionKey = windowKeys_;
  program_.bandMap.onTune = nullptr;
}

void StationLink::showStatus(tk::Label& label, const std::string& text) {
  if (label.caption() == text) return;
  label.setCaption(text);
  view_.sync();
}

void StationLink::rigReport(std::optional<long long> hz) {
  TForm2& qso = program_.Form2;
  hz_ = hz;
  program_.bandMap.setRigFrequency(hz);
  showStatus(qso.rigStatus, rigStatus(hz) + keepProblem_);
  if (settings_.keyerRig && rigReached_ != hz.has_value()) {
    rigReached_ = hz.has_value();
    if (!rigReached_) speedSent_ = false;  // the rig may come back at another speed
    showStatus(qso.keyerStatus, keyerStatusText());
  }
  if (!hz) return;
  // Off the bands the list keeps its band: a contact under way needs one.
  const auto& items = qso.ListBox1.items();
  auto it = std::find(items.begin(), items.end(), bandOf(*hz));
  if (it == items.end()) return;
  int index = static_cast<int>(it - items.begin());
  if (index != qso.ListBox1.itemIndex()) program_.app.selectItem(qso.ListBox1, index);
}

// The rig's frequency of a recorded contact goes beside the report, for the
// ADIF export; the contact itself is recorded whatever becomes of it.
void StationLink::keepFrequency(const tk::Text& line) {
  if (!rig_ || !hz_) return;
  std::optional<qso::SentPart> sent = qso::readSent(line, program_.Form1.Edit1.text());
  if (!sent) return;
  try {
    adif::keepFrequency(program_.app.files(), program_.Form1.reportPath(), std::to_string(sent->number), *hz_);
    keepProblem_.clear();
  } catch (const tk::IoError& e) {
    keepProblem_ = "; frequency not kept: " + tk::systemErrorText(e.err());
  }
  showStatus(program_.Form2.rigStatus, rigStatus(hz_) + keepProblem_);
}

bool StationLink::commandKey(tk::Form& form, const QKeyEvent& e) {
  if (&form != &program_.Form2 || (e.modifiers() & ~Qt::KeypadModifier)) return false;
  int key = e.key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F8) {
    // A held key would send its message over and over.
    if (!e.isAutoRepeat()) send(messageText({key - Qt::Key_F1 + 1}));
    return true;
  }
  switch (key) {
    case Qt::Key_Escape:
      stop();
      return true;
    case Qt::Key_PageUp:
      changeSpeed(2);
      return true;
    case Qt::Key_PageDown:
      changeSpeed(-2);
      return true;
    default:
      return false;
  }
}

std::string StationLink::messageText(std::initializer_list<int> fkeys) {
  TForm2& qso = program_.Form2;
  // A number that goes out on the air is used: it is taken, on disk, before
  // the keyer has the text, so no later contact sends it again.
  for (int fkey : fkeys) {
    if (settings_.messages[static_cast<size_t>(fkey - 1)].find("{nr}") == std::string::npos) continue;
    try {
      qso.takeNumber();
    } catch (const std::exception& e) {
      showStatus(qso.keyerStatus, "CW not sent: " + std::string(e.what()));
      return {};
    }
    break;
  }
  Boxes boxes{program_.Form1.Edit1.text(), qso.Call.text(), qso.Edit8.text(), qso.Edit9.text(), qso.Edit10.text()};
  // One text: the word space is keyed between the messages.
  std::string text;
  for (int fkey : fkeys) {
    std::string one = message(fkey, settings_, boxes);
    if (!one.empty()) text += (text.empty() ? "" : " ") + one;
  }
  return text;
}

void StationLink::send(const std::string& text) {
  if (text.empty()) return;
  if (winkeyer_) {
    winkeyer_->sendText(text);
    return;
  }
  if (keyer_) {
    if (!speedSent_) keyer_->send(speedRequest(wpm_));
    speedSent_ = true;
    keyer_->sendText(text, wpm_);
    return;
  }
  // Keying through a rig with no address: the status says so.
  if (!settings_.keyerRig || !rig_) return;
  if (!speedSent_) rig_->command(rigSpeedCommand(wpm_));
  speedSent_ = rigReached_;
  for (const std::string& command : rigMorseCommands(text))
    rig_->command(command, [this](std::optional<int> report) { morseAnswer(report); });
}

void StationLink::stop() {
  if (winkeyer_) {
    winkeyer_->stop();
  } else if (keyer_) {
    keyer_->stop();
  } else if (settings_.keyerRig && rig_) {
    rig_->dropCommands();
    rig_->command(rigStopCommand());
  }
}

void StationLink::changeSpeed(int delta) {
  wpm_ = std::clamp(wpm_ + delta, winkeyer_ ? winkeyer::kMinWpm : kMinWpm, kMaxWpm);
  if (winkeyer_) {
    winkeyer_->setSpeed(wpm_);
  } else if (keyer_) {
    keyer_->send(speedRequest(wpm_));
    speedSent_ = true;
  } else if (settings_.keyerRig && rig_) {
    rig_->command(rigSpeedCommand(wpm_));
    speedSent_ = rigReached_;
  }
  showStatus(program_.Form2.keyerStatus, keyerStatusText());
}

// A rig whose backend cannot key CW answers send_morse with an error.
void StationLink::morseAnswer(std::optional<int> report) {
  if (!report) return;
  rigRefused_ = *report != 0;
  showStatus(program_.Form2.keyerStatus, keyerStatusText());
}

std::string StationLink::keyerStatusText() const {
  if (winkeyer_) return winkeyerStatus(wpm_, winkeyer_->revision());
  if (!settings_.keyerRig) return keyerStatus(wpm_, KeyerPath::Cwdaemon, reached_ ? KeyerReach::Reached : KeyerReach::NotReached);
  if (!rig_) return keyerStatus(wpm_, KeyerPath::RigWithoutAddress, KeyerReach::NotReached);
  return keyerStatus(wpm_, KeyerPath::Rig,
                     !rigReached_ ? KeyerReach::NotReached : rigRefused_ ? KeyerReach::Refused : KeyerReach::Reached);
}

}  // namespace radio
