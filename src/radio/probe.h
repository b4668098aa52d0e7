// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One try of the rig or the keyer at an address, from the settings window:
// asks once and answers once, whatever the links in force do.
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "radio/keyer.h"
#include "radio/rig.h"
#include "radio/rules.h"
#include "radio/winkeyer_link.h"

namespace radio {

class Probe {
 public:
  // What the try found, for the operator.
  using Answer = std::function<void(const std::string&)>;
  enum class What { Frequency, CwdaemonKeying, RigKeying, WinkeyerKeying };
  // Starts at once; the answer comes from the event loop, at the latest
  // after `timeoutMs`. Destroyed first, it never answers.
  Probe(What what, const Endpoint& at, Answer answer, int timeoutMs = 3000);
  // A Winkeyer on a serial device: host open, "E" into its buffer, and host
  // close soon after, so the port is free again for the keyer in force.
  Probe(const std::string& device, const winkeyer::Setup& setup, Answer answer, int timeoutMs = 3000);
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

 private:
  void answer(const std::string& text);

  What what_;
  std::string where_;
  Answer answer_;
  QTimer deadline_;
  std::unique_ptr<RigLink> rig_;
  std::unique_ptr<Keyer> keyer_;
  std::unique_ptr<WinkeyerLink> winkeyer_;
  QTimer release_;
  bool asked_ = false;
};

}  // namespace radio
