// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band map: the spots of the selected band by frequency, each marked by
// the tour rule from the repeat journal, the rig's frequency among them. A
// tool window beside the QSO window, opened and closed with F10; it never
// takes the keyboard. Ctrl+Up and Ctrl+Down in the QSO window go to the
// nearest spot worth calling above or below.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cluster/spots.h"
#include "toolkit/form.h"
#include "tour/tour_log.h"

class Program;

class BandMap : public tk::Form {
 public:
  explicit BandMap(Program& program);

  tk::Label& bandText;     // band, tour and the number of spots
  tk::Label& clusterText;  // the cluster link's state
  tk::Timer& tick;         // ages the spots and drops the old ones

  // Takes F10 of the QSO window; once every window exists.
  void attach();
  // F10: shows or hides the window.
  void toggle();

  // A spot from the cluster, stamped with the clock's UT.
  void addSpot(cluster::Spot spot);
  // The rig's frequency after each answer; nothing while it is not reached.
  void setRigFrequency(std::optional<long long> hz);
  void setClusterText(const std::string& text);
  // Spots older than this many seconds are dropped.
  void setMaxAge(long long seconds);
  long long maxAge() const { return maxAge_; }

  // Ctrl+Up (direction 1) or Ctrl+Down (-1): to the nearest spot above or
  // below the current frequency that was not worked on this band in this
  // tour. False when there is none.
  bool jump(int direction);
  // A double-click on row `row`: to that spot as Ctrl+Up would go.
  bool goTo(size_t row);

  struct Row {
    long long hz = 0;
    std::string call;  // empty for the rig's own frequency
    int ageMinutes = 0;
    cluster::Status status = cluster::Status::New;
    bool rig() const { return call.empty(); }
  };
  // The selected band's spots and the rig's mark, by frequency.
  const std::vector<Row>& rows();
  // Moves on whenever the rows may have changed: a view redraws only then.
  unsigned long version();

  // Tunes the rig (the rig link sets it).
  std::function<void(long long hz)> onTune;
  // The journal was written anew (a contact corrected or deleted).
  void journalReplaced();

  const cluster::SpotList& spots() const { return spots_; }
  // Where the next jump starts: the rig's frequency, else the last spot
  // gone to.
  std::optional<long long> currentHz() const;
  // Seconds of the clock's UT, for the ages.
  long long now();

 private:
  void refresh();
  int band() const;
  int tourNow() const;
  void go(const cluster::Held& h);

  Program& program_;
  cluster::SpotList spots_;
  tour::Log log_;
  long long maxAge_ = 30 * 60;
  std::optional<long long> rigHz_;
  std::optional<long long> lastHz_;
  // A tune just sent: the rig's answers until it got there (at most two
  // polls already on their way) still tell the frequency it left.
  std::optional<long long> tuning_;
  int staleReports_ = 0;
  // What the rows were made of.
  struct Made {
    unsigned long spots, log;
    int band, tour;
    long long minute;
    std::optional<long long> rig;
    bool operator==(const Made&) const = default;
  };
  std::optional<Made> made_;
  std::vector<Row> rows_;
  unsigned long version_ = 0;
};
