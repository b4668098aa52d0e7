// SPDX-License-Identifier: GPL-3.0-or-later
#include "tour/tour_window.h"

#include <algorithm>
#include <cstdio>

#include "app/program.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"

namespace {

constexpr const char* kMasterCallsigns = "/usr/share/hamradio-files/MASTER.SCP";
// Far above any real list: a huge file named by mistake must not fill the
// memory.
constexpr std::size_t kCallListLimit = 64 << 20;
constexpr size_t kRateContacts = 10;
constexpr int kRateMinutes = 30;

template <class C>
C& place(C& c, int left, int top, int width, int height, int pixels = 11) {
  c.geometry = {left, top, width, height};
  c.font = {pixels, true};
  return c;
}

// Captions change after the window is made: each label gets the width of
// its longest text.
tk::Label& label(tk::Label& l, int left, int top, const char* text, int pixels = 11, int width = 0) {
  place(l, left, top, width, 0, pixels);
  l.setCaption(text);
  return l;
}

void showItems(tk::ListBox& list, std::vector<tk::Text> items) {
  if (list.items() != items) list.setItems(std::move(items));
}

}  // namespace

TourWindow::TourWindow(Program& program)
    : tk::Form(program.app, "TourWindow"),
      timeLeft(label(add<tk::Label>("timeLeft"), 16, 8, "", 16, 300)),
      rateText(label(add<tk::Label>("rateText"), 16, 120, "", 11, 310)),
      callListText(label(add<tk::Label>("callListText"), 16, 184, "", 11, 310)),
      notYetHeading(label(add<tk::Label>("notYetHeading"), 336, 8, "", 11, 177)),
      notYetList(place(add<tk::ListBox>("notYetList"), 336, 28, 177, 177)),
      partialHeading(label(add<tk::Label>("partialHeading"), 528, 8, "Partial check:")),
      partialList(place(add<tk::ListBox>("partialList"), 528, 28, 177, 177)),
      settingsButton(place(add<tk::Button>("settingsButton"), 16, 150, 96, 24)),
      tick(addTimer("tick")),
      program_(program) {
  setCaption("Tours");
  geometry = {109, 500, 733, 252};
  font = {11, true};
  neverActive = true;
  for (int t = 0; t < tour::kTours; ++t)
    tourHeads[t] = &label(add<tk::Label>("Tour" + std::to_string(t + 1)), 96 + 56 * t, 44, "", 13);
  for (int b = 0; b < tour::kBands; ++b) {
    bandHeads[b] = &label(add<tk::Label>("Band" + std::to_string(b)), 16, 68 + 20 * b, b == 0 ? "7000" : "14000", 13);
    for (int t = 0; t < tour::kTours; ++t)
      counts[b][t] = &label(add<tk::Label>("Count" + std::to_string(b) + std::to_string(t + 1)), 96 + 56 * t,
                            68 + 20 * b, "0", 13, 48);
  }
  for (int t = 0; t < tour::kTours; ++t) tourHeads[t]->setCaption("Tur" + std::to_string(t + 1));
  tick.interval = 1000;
  tick.enabled = false;
  tick.onTimer = [this] { refresh(); };
  callListPath = kMasterCallsigns;
  settingsButton.setCaption("Settings...");
}

void TourWindow::setCallList(const std::string& file) {
  callListPath = file.empty() ? tk::Path(kMasterCallsigns) : tk::Path::native(file);
  callListRead_ = false;
  callList_.clear();
  if (!visible()) return;
  loadCallList();
  partialCheck();
}

void TourWindow::attach() {
  TForm2& qso = program_.Form2;
  // Drawn below it, it would run off a small or scaled screen over it.
  beside = &qso;
  qso.onFunctionKey = [this](int n) {
    if (n != 12) return false;
    toggle();
    return true;
  };
  qso.toursButton.onClick = [this] { toggle(); };
  qso.Call.onChange = [this] { partialCheck(); };
  // The QSO window reads the journal into Edit12 as contacts are recorded.
  qso.Edit12.onChange = [this] {
    if (visible()) refresh();
  };
}

void TourWindow::toggle() {
  if (visible()) {
    hide();
    tick.enabled = false;
    // Read again from the journal when next shown: over a huge log it holds
    // hundreds of megabytes that a hidden window has no use for.
    log_ = tour::Log();
    shown_.reset();
    app().platform().giveBackFreedMemory();
    return;
  }
  loadCallList();
  showInactive();
  tick.enabled = true;
  refresh();
  partialCheck();
  // Over a large log the window now holds it twice over, and ticks every
  // second as long as it shows.
  app().platform().packMemory();
}

void TourWindow::loadCallList() {
  if (callListRead_) return;
  callListRead_ = true;
  try {
    callList_ = tour::callList(app().files().readRegular(callListPath, kCallListLimit));
    callIndex_ = tour::CallIndex(callList_);
    size_t n = std::count(callList_.begin(), callList_.end(), '\n');
    tk::Text name = callListPath.text();
    callListText.setCaption("Callsign list: " + std::to_string(n) + " calls, " + name.substr(name.rfind('/') + 1));
  } catch (const tk::IoError& e) {
    // The list is a help, not a need: the check goes on with the log alone.
    callListText.setCaption("No callsign list: " + std::string(e.what()));
  }
}

void TourWindow::refresh() {
  TForm2& qso = program_.Form2;
  int ut = 0;
  bool hasUt = tk::tryToInt(qso.Edit3.text(), ut);
  int now = hasUt ? ut / 100 * 60 + ut % 100 : -1;
  int current = hasUt ? tour::tourOf(ut) : -1;
  if (current >= 0) {
    int left = tour::secondsLeft(ut, app().clock().now().second);
    char text[64];
    std::snprintf(text, sizeof text, "Tour %d: %d:%02d left", current + 1, left / 60, left % 60);
    timeLeft.setCaption(text);
  } else {
    timeLeft.setCaption("No tour now");
  }
  log_.follow(qso.Edit12.text());
  // Taken each time, so that they never pile up; those of the list shown
  // are applied below.
  tour::Log::ListEdits edits = log_.takeListEdits();
  int band = qso.ListBox1.itemIndex() < 0 ? -1 : tour::bandOf(qso.ListBox1.selectedItem());
  Shown shown{log_.version(), now, band, current};
  bool fresh = !shown_, added = fresh || shown_->version != shown.version;
  Shown before = fresh ? shown : *shown_;
  shown_ = shown;
  if (added)
    for (int b = 0; b < tour::kBands; ++b)
      for (int t = 0; t < tour::kTours; ++t) counts[b][t]->setCaption(std::to_string(log_.count(b, t)));
  if (added || before.now != now)
    rateText.setCaption("Rate: " + std::to_string(log_.rateOfLast(kRateContacts, now)) + "/h last " +
                        std::to_string(kRateContacts) + " QSO, " + std::to_string(log_.rateWithin(kRateMinutes, now)) +
                        "/h last " + std::to_string(kRateMinutes) + " min");
  bool sameList = !fresh && before.band == band && before.tour == current;
  if (!added && sameList) return;
  if (band < 0 || current < 0)
    notYetHeading.setCaption("Not yet this tour:");
  else
    notYetHeading.setCaption("Not yet in Tur" + std::to_string(current + 1) + " on " + qso.ListBox1.selectedItem() + ":");
  // A contact moves a callsign or two: the list shown follows by those
  // edits, and is read whole only at a tour boundary or a band change.
  if (!sameList || edits.whole) {
    showItems(notYetList, log_.notYet(band, current));
    return;
  }
  for (tour::Log::ListEdit& e : edits.edits) {
    if (e.band != band || e.tour != current) continue;
    if (e.inserted)
      notYetList.insertItem(e.at, std::move(e.call));
    else
      notYetList.removeItem(e.at);
  }
}

void TourWindow::journalReplaced() {
  log_ = tour::Log();
  shown_.reset();
  if (!visible()) return;
  refresh();
  partialCheck();
}

void TourWindow::partialCheck() {
  if (!visible()) return;
  log_.follow(program_.Form2.Edit12.text());
  tk::Text typed = tk::upperAscii(tk::trim(program_.Form2.Call.text()));
  // One character matches too much to help.
  showItems(partialList, typed.size() < 2 ? std::vector<tk::Text>{} : partialMatches(typed));
}

std::vector<tk::Text> TourWindow::partialMatches(std::string_view typed) const {
  return tour::partialMatches(typed, log_.callIndex(), callIndex_, kMatches);
}
