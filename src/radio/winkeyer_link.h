// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Winkeyer on a serial port, in host mode while the program runs. Nothing
// here waits on the port: its answers come as the event loop reads them, and
// a device that is missing, vanishes or stays silent is tried again later.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "radio/winkeyer.h"

namespace radio {

class WinkeyerLink {
 public:
  // Host close: the paddles key alone again.
  virtual ~WinkeyerLink() = default;
  WinkeyerLink(const WinkeyerLink&) = delete;
  WinkeyerLink& operator=(const WinkeyerLink&) = delete;

  // Into the device's buffer, after what it has; dropped while the device is
  // not reached, as it would go out at an unknown later time.
  virtual void sendText(const std::string& text) = 0;
  // Clears the device's buffer and the text not yet written.
  virtual void stop() = 0;
  virtual void setSpeed(int wpm) = 0;
  // The revision the device answered host open with; none while not reached.
  virtual std::optional<int> revision() const = 0;

  // Reached (with its revision) or not.
  std::function<void(std::optional<int>)> onReached;
  // The operator turned the speed pot.
  std::function<void(int wpm)> onSpeedPot;

 protected:
  WinkeyerLink() = default;
};

}  // namespace radio
