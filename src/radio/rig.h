// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the rig's frequency from Hamlib's rigctld over TCP and passes it
// other commands (CW keying), never waiting: every step is an event of the
// program's loop, so a dead or hung daemon cannot stop the windows.
#include <QtGlobal>
#include <functional>
#include <optional>
#include <string>

namespace radio {

class RigLink {
 public:
  struct Timing {
    int pollMs = 500;       // how often the frequency is asked for
    int answerMs = 2000;    // a connection or an answer taking longer is dropped
    int reconnectMs = 2000; // between connection attempts
  };
  virtual ~RigLink() = default;
  RigLink(const RigLink&) = delete;
  RigLink& operator=(const RigLink&) = delete;

  // An answer line longer than this is no rigctld's: the link is dropped.
  static constexpr qsizetype kMaxLine = 1024;

  // The frequency in Hz after each answer; nothing when the link is lost or
  // the daemon reports an error.
  std::function<void(std::optional<long long>)> onReport;

  // A command line, sent after those before it and ahead of the next
  // frequency poll; `onAnswer` gets the number of its answer "RPRT n".
  // Dropped while the link is down: CW keyed seconds late is worse than none.
  using Answer = std::function<void(std::optional<int>)>;
  virtual void command(const std::string& line, Answer onAnswer = {}) = 0;
  // Drops the commands not sent yet.
  virtual void dropCommands() = 0;

 protected:
  RigLink() = default;
};

}  // namespace radio
