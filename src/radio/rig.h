// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the rig's frequency from Hamlib's rigctld over TCP and passes it
// other commands (CW keying), never waiting: every step is an event of the
// program's loop, so a dead or hung daemon cannot stop the windows.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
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
  RigLink(QString host, quint16 port, Timing timing);
  ~RigLink();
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
  void command(const std::string& line, Answer onAnswer = {});
  // Drops the commands not sent yet.
  void dropCommands() { commands_.clear(); }

 private:
  struct Command {
    QByteArray line;
    Answer onAnswer;
  };
  enum class Awaiting { Nothing, Frequency, Command };
  void poll();
  void next();
  void answered(const QByteArray& line);
  void read();
  void lost();

  QString host_;
  quint16 port_;
  Timing timing_;
  QTcpSocket socket_;
  QTimer poll_;
  QTimer deadline_;
  QElapsedTimer sinceAttempt_;
  QByteArray buffer_;
  Awaiting awaiting_ = Awaiting::Nothing;
  Answer onAnswer_;  // of the command awaiting its answer
  bool pollDue_ = false;
  std::deque<Command> commands_;
};

}  // namespace radio
