// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rig, the keyer and the cluster beside the QSO window: the rig's band
// selects the band list as a click would, function keys send CW, spots go to
// the band map, whose jumps tune the rig. With nothing configured it opens no
// socket and changes nothing.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <optional>

#include "cluster/cluster_link.h"
#include "radio/keyer.h"
#include "radio/rig.h"
#include "radio/rules.h"
#include "radio/winkeyer_link.h"
#include "toolkit/text.h"

class QKeyEvent;
class Program;
namespace tk {
class Form;
class Label;
}  // namespace tk
namespace view {
class ProgramView;
}

namespace radio {

class StationLink {
 public:
  StationLink(view::ProgramView& view, Settings settings, RigLink::Timing rigTiming = {},
              cluster::ClusterLink::Timing clusterTiming = {});
  ~StationLink();
  StationLink(const StationLink&) = delete;
  StationLink& operator=(const StationLink&) = delete;

  // New settings in force at once: a link whose address changed is opened
  // again, one no longer set is closed; the speed, the texts and Enter Sends
  // Message count from the next key.
  void apply(Settings settings);
  const Settings& settings() const { return settings_; }

 private:
  void showSettingsProblem();
  void applyCluster(bool moved);
  void rigReport(std::optional<long long> hz);
  void keepFrequency(const tk::Text& line);
  bool commandKey(tk::Form& form, const QKeyEvent& e);
  bool keying() const { return keyer_ || winkeyer_ || settings_.keyerRig; }
  void openWinkeyer(bool moved);
  // The text of function keys 1 to 8 from the boxes as they read now.
  std::string messageText(std::initializer_list<int> fkeys);
  void send(const std::string& text);
  void stop();
  void changeSpeed(int delta);
  void morseAnswer(std::optional<int> report);
  std::string keyerStatusText() const;
  void showStatus(tk::Label& label, const std::string& text);

  view::ProgramView& view_;
  Program& program_;
  RigLink::Timing rigTiming_;
  cluster::ClusterLink::Timing clusterTiming_;
  Settings settings_;
  std::unique_ptr<RigLink> rig_;
  std::unique_ptr<Keyer> keyer_;
  std::unique_ptr<WinkeyerLink> winkeyer_;
  // Spots for the band map; Ctrl+Up and Ctrl+Down tune the rig to them.
  std::unique_ptr<cluster::ClusterLink> cluster_;
  // The QSO window's own function keys, under the link's.
  std::function<bool(int)> windowKeys_;
  int wpm_ = 24;
  // The daemon has the speed: sent since start, or since it last refused.
  bool speedSent_ = false;
  bool reached_ = true;
  // The rig's last frequency; none while it is not reached.
  std::optional<long long> hz_;
  // Why the last frequency was not kept, shown after the rig's.
  std::string keepProblem_;
  // Keying through the rig: it answers, and it took the last text.
  bool rigReached_ = false;
  bool rigRefused_ = false;
};

}  // namespace radio
