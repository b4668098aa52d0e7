// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/station_link.h"

#include <QKeyEvent>
#include <algorithm>
#include <utility>

#include "app/program.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "view/program_view.h"

namespace radio {

StationLink::StationLink(view::ProgramView& view, Settings settings, RigLink::Timing rigTiming)
    : view_(view), program_(view.program()), rigTiming_(rigTiming) {
  apply(std::move(settings));
}

void StationLink::apply(Settings settings) {
  TForm2& qso = program_.Form2;
  bool rigMoved = !rig_ || settings.rig != settings_.rig;
  bool keyerMoved = !keyer_ || settings.keyer != settings_.keyer;
  settings_ = std::move(settings);
  wpm_ = settings_.wpm;
  speedSent_ = false;
  if (rigMoved) rig_.reset();
  if (settings_.rig && !rig_) {
    rig_ = std::make_unique<RigLink>(QString::fromStdString(settings_.rig->host), settings_.rig->port, rigTiming_);
    rig_->onReport = [this](std::optional<long long> hz) { rigReport(hz); };
    qso.rigStatus.setCaption(rigStatus(std::nullopt));
  }
  qso.rigStatus.setVisible(bool(rig_));
  if (keyerMoved) {
    keyer_.reset();
    reached_ = true;
  }
  if (settings_.keyer && !keyer_) {
    keyer_ = std::make_unique<Keyer>(QString::fromStdString(settings_.keyer->host), settings_.keyer->port);
    keyer_->onReached = [this](bool reached) {
      if (!reached) speedSent_ = false;  // a daemon started later has its own speed
      reached_ = reached;
      showStatus(program_.Form2.keyerStatus, keyerStatus(wpm_, reached_));
    };
  }
  if (keyer_) qso.keyerStatus.setCaption(keyerStatus(wpm_, reached_));
  qso.keyerStatus.setVisible(bool(keyer_));
  if (keyer_)
    view_.onCommandKey = [this](tk::Form& form, const QKeyEvent& e) { return commandKey(form, e); };
  else
    view_.onCommandKey = nullptr;
  showSettingsProblem();
  view_.sync();
}

// Rig and keyer are off for want of their settings: the operator sees why.
void StationLink::showSettingsProblem() {
  if (settings_.fileProblem.empty()) return;
  TForm2& qso = program_.Form2;
  for (auto [label, on] : {std::pair{&qso.rigStatus, bool(rig_)}, std::pair{&qso.keyerStatus, bool(keyer_)}}) {
    if (on) continue;
    label->setCaption("Settings not read: " + settings_.fileProblem);
    label->setVisible(true);
  }
}

StationLink::~StationLink() { view_.onCommandKey = nullptr; }

void StationLink::showStatus(tk::Label& label, const std::string& text) {
  if (label.caption() == text) return;
  label.setCaption(text);
  view_.sync();
}

void StationLink::rigReport(std::optional<long long> hz) {
  TForm2& qso = program_.Form2;
  showStatus(qso.rigStatus, rigStatus(hz));
  if (!hz) return;
  // Off the bands the list keeps its band: a contact under way needs one.
  const auto& items = qso.ListBox1.items();
  auto it = std::find(items.begin(), items.end(), bandOf(*hz));
  if (it == items.end()) return;
  int index = static_cast<int>(it - items.begin());
  if (index != qso.ListBox1.itemIndex()) program_.app.selectItem(qso.ListBox1, index);
}

bool StationLink::commandKey(tk::Form& form, const QKeyEvent& e) {
  if (&form != &program_.Form2 || (e.modifiers() & ~Qt::KeypadModifier)) return false;
  int key = e.key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F8) {
    // A held key would send its message over and over.
    if (!e.isAutoRepeat()) sendMessage(key - Qt::Key_F1 + 1);
    return true;
  }
  switch (key) {
    case Qt::Key_Escape:
      keyer_->stop();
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

void StationLink::sendMessage(int fkey) {
  TForm2& qso = program_.Form2;
  Boxes boxes{program_.Form1.Edit1.text(), qso.Call.text(), qso.Edit8.text(), qso.Edit9.text(), qso.Edit10.text()};
  std::string text = message(fkey, settings_, boxes);
  if (text.empty()) return;
  if (!speedSent_) keyer_->send(speedRequest(wpm_));
  speedSent_ = true;
  keyer_->sendText(text, wpm_);
}

void StationLink::changeSpeed(int delta) {
  wpm_ = std::clamp(wpm_ + delta, kMinWpm, kMaxWpm);
  keyer_->send(speedRequest(wpm_));
  speedSent_ = true;
  showStatus(program_.Form2.keyerStatus, keyerStatus(wpm_, reached_));
}

}  // namespace radio
