// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The telnet link to a DX cluster or a skimmer server, never waiting: every
// step is an event of the program's loop. It answers the login prompt,
// refuses every telnet option, reads the spot lines of the contest bands,
// sends a blank line after minutes of silence and connects again after a
// drop, with a pause that grows up to a minute.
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
  virtual ~ClusterLink() = default;
  ClusterLink(const ClusterLink&) = delete;
  ClusterLink& operator=(const ClusterLink&) = delete;

  std::function<void(Spot)> onSpot;
  // The link's state in a few words, for the band map.
  std::function<void(const std::string&)> onState;

 protected:
  ClusterLink() = default;
};

}  // namespace cluster
