// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tour window: a tool window beside the QSO window, opened and closed
// with F12 or its button there. It never takes the keyboard: the QSO window
// keeps it. It reads the journal as the QSO window holds it and the callsign
// list once, so a key costs no file access.
#include <optional>

#include "toolkit/form.h"
#include "toolkit/path.h"
#include "tour/tour_log.h"

class Program;

class TourWindow : public tk::Form {
 public:
  explicit TourWindow(Program& program);

  tk::Label& timeLeft;  // tour and time left
  tk::Label& rateText;  // rate
  tk::Label& callListText;  // callsign list
  tk::Label& notYetHeading;  // heading of the not-yet list
  tk::ListBox& notYetList;  // worked in an earlier tour, not yet in this one
  tk::Label& partialHeading;  // heading of the partial check
  tk::ListBox& partialList;  // partial matches of Call
  // Contacts per band and tour, headings included.
  std::array<tk::Label*, tour::kTours> tourHeads;
  std::array<tk::Label*, tour::kBands> bandHeads;
  std::array<std::array<tk::Label*, tour::kTours>, tour::kBands> counts;
  tk::Button& settingsButton;  // opens the settings window
  tk::Timer& tick;

  // The callsign list file; read once, at the first showing.
  tk::Path callListPath;

  // Another callsign list file (UTF-8, empty for the default): read at
  // once when the window shows, else at its next showing.
  void setCallList(const std::string& file);

  // Takes F12, the QSO window's button and the changes of its Call box;
  // once every window exists.
  void attach();
  // F12 or the QSO window's button: shows or hides the window.
  void toggle();
  // Everything from the QSO window's boxes and the journal it holds.
  void refresh();
  // The partial check of what Call holds.
  void partialCheck();
  // The journal was written anew (a contact corrected or deleted): read
  // again whole, also where its length and end stayed the same.
  void journalReplaced();

  const tour::Log& log() const { return log_; }
  // The callsign list as read, one a line.
  const std::string& callList() const { return callList_; }
  // The partial check's answer from the indexes of the log and the list.
  std::vector<tk::Text> partialMatches(std::string_view typed) const;
  // The partial check shows no more than the list box holds at a glance.
  static constexpr size_t kMatches = 40;

 private:
  void loadCallList();

  Program& program_;
  tour::Log log_;
  std::string callList_;
  tour::CallIndex callIndex_;
  bool callListRead_ = false;
  // What the counts, the rate and the not-yet list were last made of: a
  // tick that changes none of it leaves them as they are.
  struct Shown {
    unsigned long version;
    int now, band, tour;
  };
  std::optional<Shown> shown_;
};
