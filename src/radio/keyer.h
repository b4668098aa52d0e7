// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sends texts and requests to cwdaemon over UDP, never blocking: a long text
// goes a part at a time as cwdaemon answers.
#include <functional>
#include <string>

namespace radio {

class Keyer {
 public:
  virtual ~Keyer() = default;
  Keyer(const Keyer&) = delete;
  Keyer& operator=(const Keyer&) = delete;

  // A request: goes at once.
  virtual void send(const std::string& datagram) = 0;
  // A text to key after those sent before, in parts cwdaemon takes whole. A
  // burst of parts would overflow its receive queue, so each part but the
  // last asks for cwdaemon's answer once keyed, and the next goes then.
  virtual void sendText(const std::string& text, int wpm) = 0;
  // Stops the keying, with the parts not sent yet.
  virtual void stop() = 0;
  // Whether the last datagram found a listener, as far as the system tells
  // (a refusal comes back from a local port where nothing listens).
  std::function<void(bool)> onReached;
  // Each answer of cwdaemon that no text of sendText awaits.
  std::function<void(const std::string&)> onAnswer;

 protected:
  Keyer() = default;
};

}  // namespace radio
