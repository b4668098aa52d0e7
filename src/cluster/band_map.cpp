// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster/band_map.h"

#include <algorithm>
#include <cstdio>

#include "app/program.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "toolkit/text.h"

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d) {
  // The year is counted from March, so a leap day falls at its end. For 1970-01-01, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Returns the same label, so the constructor can set it up while binding its reference.
tk::Label& label(tk::Label& l, int left, int top, const char* text) {
  l.geometry = {left, top, 160, 0};
  l.font = {11, true};
  l.setCaption(text);
  return l;
}

}  // namespace

BandMap::BandMap(Program& program)
    : tk::Form(program.app, "BandMap"),
      bandText(label(add<tk::Label>("bandText"), 6, 4, "")),
      clusterText(label(add<tk::Label>("clusterText"), 6, 20, "No cluster address")),
      tick(addTimer("tick")),
      program_(program) {
  setCaption("Band map");
  // Right of the QSO window (109 + 733), inside a 1024-pixel-wide screen.
  geometry = {846, 71, 176, 600};
  font = {11, true};
  neverActive = true;
  keepOnScreen = true;
  // Ages the spots while there are any or the map shows: without a cluster
  // the program is not woken for it.
  tick.interval = 5000;
  tick.enabled = false;
  tick.onTimer = [this] {
    // dropOlder() comes first so that old spots go even while the map is hidden. The timer then
    // stops itself once the map is hidden and empty; addSpot() and toggle() start it again.
    if (spots_.dropOlder(now(), maxAge_) || visible()) refresh();
    tick.enabled = visible() || !spots_.empty();
  };
}

void BandMap::attach() {
  TForm2& qso = program_.Form2;
  // On a small or scaled screen, kept off it as the tour window is.
  beside = &qso;
  // The earlier handler is moved into the capture before being replaced. Keys other than 10 still
  // reach it; with none set they return false.
  qso.onFunctionKey = [this, earlier = std::move(qso.onFunctionKey)](int n) {
    if (n != 10) return earlier && earlier(n);
    toggle();
    return true;
  };
  // A recorded contact changes the marks.
  qso.Edit12.onChange = [this, earlier = std::move(qso.Edit12.onChange)] {
    if (earlier) earlier();
    if (visible()) refresh();
  };
}

void BandMap::toggle() {
  if (visible()) {
    hide();
    return;
  }
  showInactive();
  refresh();
  tick.enabled = true;
}

long long BandMap::now() {
  tk::DateTime t = app().clock().utc();
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

int BandMap::band() const {
  const tk::ListBox& list = program_.Form2.ListBox1;
  return list.itemIndex() < 0 ? -1 : tour::bandOf(list.selectedItem());
}

int BandMap::tourNow() const {
  int ut = 0;
  return tk::tryToInt(program_.Form2.Edit3.text(), ut) ? tour::tourOf(ut) : -1;
}

// Doesn't redraw: a visible map shows the spot at its next tick or other refresh.
void BandMap::addSpot(cluster::Spot spot) {
  spots_.add(std::move(spot), now());
  tick.enabled = true;
}

void BandMap::setRigFrequency(std::optional<long long> hz) {
  // After go() has tuned the rig, up to two reports of another frequency are taken as old. Tuning
  // to 14025000, two reports of 14010000 are dropped and a third is accepted; a matching or empty
  // report ends the wait at once.
  if (tuning_ && hz && *hz != *tuning_ && ++staleReports_ <= 2) return;
  tuning_.reset();
  rigHz_ = hz;
}

void BandMap::setClusterText(const std::string& text) { clusterText.setCaption(text); }

void BandMap::setMaxAge(long long seconds) {
  maxAge_ = seconds;
  spots_.dropOlder(now(), maxAge_);
}

std::optional<long long> BandMap::currentHz() const { return rigHz_ ? rigHz_ : lastHz_; }

void BandMap::journalReplaced() {
  log_ = tour::Log();
  // Forces a rebuild even if the new log's version equals the old one's.
  made_.reset();
}

bool BandMap::jump(int direction) {
  int b = band();
  if (b < 0) return false;
  // Spots and log are brought up to date here because a hidden map may not have been refreshed.
  spots_.dropOlder(now(), maxAge_);
  log_.follow(program_.Form2.Edit12.text());
  int t = tourNow();
  std::optional<long long> from = currentHz();
  // Off the band (or nowhere yet): from its edge.
  long long start = from && cluster::bandOfHz(*from) == b ? *from : direction > 0 ? 0 : 1'000'000'000'000LL;
  const cluster::Held* h = cluster::nearestSpot(spots_.band(b), start, direction, [&](const cluster::Held& s) {
    return cluster::statusOf(log_, b, t, s.spot.call) == cluster::Status::Worked;
  });
  if (!h) return false;
  go(*h);
  return true;
}

bool BandMap::goTo(size_t row) {
  const std::vector<Row>& r = rows();
  // rows() has just refreshed, so the index is checked against the current rows. The rig's own row
  // is no target.
  if (row >= r.size() || r[row].rig()) return false;
  int b = band();
  for (const cluster::Held& h : spots_.band(b))
    if (h.spot.call == r[row].call) {
      go(h);
      // Leave at once: go() may refresh and rebuild the rows that r refers to.
      return true;
    }
  return false;
}

void BandMap::go(const cluster::Held& h) {
  // Copied out because h refers into spots_, and the handlers run below could change it.
  long long hz = h.spot.hz;
  std::string call = h.spot.call;
  // Without a rig frequency, the next jump continues from here.
  lastHz_ = hz;
  if (rigHz_ && onTune) {
    // Set before onTune runs, so a report arriving during that call is already judged against the
    // new target, and a quick second jump starts from it.
    rigHz_ = hz;
    tuning_ = hz;
    staleReports_ = 0;
    onTune(hz);
  }
  TForm2& qso = program_.Form2;
  // Past Call the contact is under way: its callsign stays.
  tk::Control* focused = app().focused();
  // Text in these four fields marks a contact under way; Edit8 and Button1 count only by having
  // the focus.
  bool underWay = !qso.Edit4.text().empty() || !qso.Edit5.text().empty() || !qso.Edit6.text().empty() ||
                  !qso.Edit11.text().empty();
  for (tk::Control* c : {static_cast<tk::Control*>(&qso.Edit4), static_cast<tk::Control*>(&qso.Edit5),
                         static_cast<tk::Control*>(&qso.Edit6), static_cast<tk::Control*>(&qso.Edit8),
                         static_cast<tk::Control*>(&qso.Edit11), static_cast<tk::Control*>(&qso.Button1)})
    underWay |= focused == c;
  if (!underWay && qso.visible()) {
    // As if typed: the partial check and the repeat warning follow.
    if (focused != &qso.Call) app().setFocus(qso.Call);
    qso.Call.setText(call);
    qso.Call.setSelection(static_cast<int>(call.size()), 0);
  }
  if (visible()) refresh();
}

const std::vector<BandMap::Row>& BandMap::rows() {
  refresh();
  return rows_;
}

// Grows only when the rows are rebuilt, so a caller can compare it to see whether they changed.
unsigned long BandMap::version() {
  refresh();
  return version_;
}

void BandMap::refresh() {
  log_.follow(program_.Form2.Edit12.text());
  long long secs = now();
  // Everything the rows and captions depend on. Time counts in whole minutes, so ticks within one
  // minute rebuild nothing unless something else changed.
  Made m{spots_.version(), log_.version(), band(), tourNow(), secs / 60, rigHz_};
  if (made_ && *made_ == m) return;
  made_ = m;
  ++version_;
  rows_.clear();
  if (m.band >= 0) {
    for (const cluster::Held& h : spots_.band(m.band))
      rows_.push_back({h.spot.hz, h.spot.call, static_cast<int>(std::max(0LL, secs - h.at) / 60),
                       cluster::statusOf(log_, m.band, m.tour, h.spot.call)});
    if (rigHz_ && cluster::bandOfHz(*rigHz_) == m.band) {
      // Needs the rows in ascending frequency, which is the order spots_.band() must give. A rig
      // at 14025000 goes after a spot on that same frequency.
      auto at = std::upper_bound(rows_.begin(), rows_.end(), *rigHz_, [](long long hz, const Row& r) { return hz < r.hz; });
      rows_.insert(at, Row{*rigHz_, {}, 0, cluster::Status::New});
    }
  }
  // Counted from the spots, since rows_ may also hold the rig. Band 0 merely stands in when none
  // is selected, and its count isn't shown. Tour 0 reads "Tur1"; -1 is left out.
  size_t count = spots_.band(m.band < 0 ? 0 : m.band).size();
  if (m.band < 0)
    bandText.setCaption("No band selected");
  else
    bandText.setCaption(program_.Form2.ListBox1.selectedItem() + ": " + std::to_string(count) +
                        (count == 1 ? " spot" : " spots") + (m.tour >= 0 ? ", Tur" + std::to_string(m.tour + 1) : ""));
}
