// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sends texts and requests to cwdaemon over UDP, never blocking: a long text
// goes a part at a time as cwdaemon answers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <QUdpSocket>
#include <deque>
#include <functional>
#include <string>

namespace radio {

class Keyer {
 public:
  Keyer(const QString& host, quint16 port);
  ~Keyer();
  Keyer(const Keyer&) = delete;
  Keyer& operator=(const Keyer&) = delete;

  // A request: goes at once.
  void send(const std::string& datagram);
  // A text to key after those sent before, in parts cwdaemon takes whole. A
  // burst of parts would overflow its receive queue, so each part but the
  // last asks for cwdaemon's answer once keyed, and the next goes then.
  void sendText(const std::string& text, int wpm);
  // Stops the keying, with the parts not sent yet.
  void stop();
  // Whether the last datagram found a listener, as far as the system tells
  // (a refusal comes back from a local port where nothing listens).
  std::function<void(bool)> onReached;
  // Each answer of cwdaemon that no text of sendText awaits.
  std::function<void(const std::string&)> onAnswer;

 private:
  void write(const QByteArray& datagram);
  void check();
  int pendingError();  // takes the socket's pending errno
  void refused();
  void nextPart();
  void answered();
  void dropParts();

  QString host_;
  quint16 port_;
  QUdpSocket socket_;
  QList<QByteArray> waiting_;  // sent before the host name was looked up
  QTimer check_;
  std::deque<std::string> parts_;  // not sent yet
  std::string awaited_;            // cwdaemon's answer to the part it keys; empty: none
  unsigned long tag_ = 0;
  int wpm_ = 24;
  // An answer lost (cwdaemon started again) must not hold the rest forever.
  QTimer partDeadline_;
};

}  // namespace radio
