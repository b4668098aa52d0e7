// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Winkeyer on a serial port, in host mode while the program runs. Nothing
// here waits on the port: its answers come as the event loop reads them, and
// a device that is missing, vanishes or stays silent is tried again later.
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "radio/winkeyer.h"

namespace radio {

class WinkeyerLink {
 public:
  WinkeyerLink(const QString& path, const winkeyer::Setup& setup);
  // Host close: the paddles key alone again.
  ~WinkeyerLink();
  WinkeyerLink(const WinkeyerLink&) = delete;
  WinkeyerLink& operator=(const WinkeyerLink&) = delete;

  // Into the device's buffer, after what it has; dropped while the device is
  // not reached, as it would go out at an unknown later time.
  void sendText(const std::string& text);
  // Clears the device's buffer and the text not yet written.
  void stop();
  void setSpeed(int wpm);
  // The revision the device answered host open with; none while not reached.
  std::optional<int> revision() const { return revision_; }

  // Reached (with its revision) or not.
  std::function<void(std::optional<int>)> onReached;
  // The operator turned the speed pot.
  std::function<void(int wpm)> onSpeedPot;

 private:
  void open();
  void fail();
  void readBytes();
  void pump();
  void write(const winkeyer::Bytes& bytes);

  QString path_;
  winkeyer::Setup setup_;
  QSerialPort port_;
  QTimer answer_;  // host open unanswered
  QTimer retry_;
  QTimer pace_;    // a chunk's time on the wire
  winkeyer::Outbox outbox_;
  bool awaitingRevision_ = false;
  std::optional<int> revision_;
  // "Not reached" told once until the device answers again.
  bool reportedDown_ = false;
};

}  // namespace radio
