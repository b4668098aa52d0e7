// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The telnet link to a DX cluster or a skimmer server, never waiting: every
// step is an event of the program's loop. It answers the login prompt,
// refuses every telnet option, reads the spot lines of the contest bands,
// sends a blank line after minutes of silence and connects again after a
// drop, with a pause that grows up to a minute.
#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <string>

#include "cluster/spots.h"

namespace cluster {

class ClusterLink {
 public:
  struct Timing {
    int firstRetryMs = 2000;  // the pause after the first drop, doubled after each
    int maxRetryMs = 60000;
    int connectMs = 15000;     // a connection taking longer is given up
    int keepAliveMs = 180000;  // silence before a blank line goes out
  };
  // `login` gives the callsign to log in with when the server asks.
  ClusterLink(QString host, quint16 port, std::function<std::string()> login, Timing timing);
  ~ClusterLink();
  ClusterLink(const ClusterLink&) = delete;
  ClusterLink& operator=(const ClusterLink&) = delete;

  std::function<void(Spot)> onSpot;
  // The link's state in a few words, for the band map.
  std::function<void(const std::string&)> onState;

 private:
  void connectNow();
  void read();
  void lost(const std::string& why);
  void state(const std::string& text);

  QString host_;
  quint16 port_;
  std::function<std::string()> login_;
  Timing timing_;
  QTcpSocket socket_;
  QTimer retry_;
  QTimer deadline_;
  QTimer keepAlive_;
  Telnet telnet_;
  int pauseMs_;
  bool loggedIn_ = false;
  bool spotSeen_ = false;
};

}  // namespace cluster
