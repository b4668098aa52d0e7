// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The QSO window: the UT clock and tours, the contact fields, the line
// composer and the record button. Its repeat-journal handlers live in
// src/journal/.
#include <functional>
#include <optional>

#include "journal/repeat.h"
#include "toolkit/files.h"
#include "toolkit/form.h"

class Program;

class TForm2 : public tk::Form {
 public:
  explicit TForm2(Program& program);

  // Clock and band.
  tk::Label& Label1;
  tk::Edit& Edit1;  // offset: whole hours subtracted from local time
  tk::Label& Label2;
  tk::Edit& Edit3;  // UT, HHMM
  tk::Edit& Edit2;  // date
  tk::Label& Label3;
  tk::ListBox& ListBox1;
  tk::Button& Button3;  // post-contest mode
  tk::Timer& Timer1;

  // Contact fields.
  tk::Label& Label4;  // "RX:"
  tk::Label& Label5;
  tk::Label& Label6;
  tk::Label& Label7;
  tk::Label& Label8;
  tk::Edit& Call;
  tk::Edit& Edit4;   // received RST
  tk::Edit& Edit5;   // received number
  tk::Edit& Edit6;   // received suffix
  tk::Edit& Edit14;  // repeat indicator
  tk::Label& Label9;  // "TX:"
  tk::Label& Label10;
  tk::Label& Label11;
  tk::Label& Label12;
  tk::Label& Label13;
  tk::Edit& Edit7;   // own callsign
  tk::Edit& Edit8;   // sent RST
  tk::Edit& Edit9;   // sent number
  tk::Edit& Edit10;  // sent suffix
  tk::Edit& Edit11;  // the composed line
  tk::Edit& Edit12;  // journal text
  tk::Edit& Edit13;  // last repeat key
  tk::Button& Button1;  // record

  tk::Image& Image1;
  tk::Button& Button2;
  tk::Button& Button4;
  tk::Button& toursButton;  // shows or hides the tour window, like F12
  // Station link status below the line box, shown only when a rig or keyer
  // is configured.
  tk::Label& rigStatus;  // rig frequency or "no rig link"
  tk::Label& keyerStatus;  // keyer speed

  // A contact is in the report: its line, as written.
  std::function<void(const tk::Text& line)> onRecorded;
  // Enter Sends Message: Enter in Call took the worked callsign, no prompt
  // shown, and moved on; Enter on the record button put the contact in the
  // report, the boxes still as they were typed.
  std::function<void()> onEnterTakesCall;
  std::function<void()> onEnterRecords;

  // Clock and tours (clock.cpp).
  void Timer1Timer();
  void FormActivate();
  void Edit1KeyPress(char& key);
  void Edit1Enter();
  void Edit1Exit();
  void Edit3KeyPress(char& key);
  void Button3Click();
  // Band token of the selected band; "List index out of bounds (-1)" when none.
  tk::Text bandToken() const;
  // Tour label of the UT box; a conversion error when it holds no number.
  tk::Text tourLabel() const;
  // The offset box holds what the clock put there, not an offset typed by
  // the operator: UT comes from the system's UT.
  bool offsetFollowsZone() const;

  // Entry sequence, composer and recording (entry.cpp).
  void CallKeyPress(char& key);
  void Edit4KeyPress(char& key);
  void Edit5KeyPress(char& key);
  void Edit6KeyPress(char& key);
  void Edit8KeyPress(char& key);
  void Edit10KeyPress(char& key);
  void Edit11Enter();
  void Button1Click();

  // Repeat journal (src/journal).
  void CallEnter();
  // Edit12 follows the journal: what was appended, or the whole when it was
  // written anew.
  void readJournal();
  void Edit11KeyPress(char& key);
  // Shows the repeat indicator when the callsign was journaled on this band
  // in this tour.
  void repeatCheck(char key, const tk::Text& band, const tk::Text& tour);
  void appendJournalRecord();
  // The journal as it was last read into Edit12; empty before that.
  tk::Text journalRead() const { return journalInBox_ ? Edit12.text() : tk::Text(); }
  // All the program knows of the journal: as last read, and the records
  // appended since; what a journal deleted behind its back is made from.
  tk::Text journalKnown() const { return journalRead() + unreadRecords_; }
  // A journal deleted while the log goes on made again from journalKnown
  // (TForm1::restoreJournal): the number of records it was written with;
  // none when it was there.
  std::optional<long> restoreJournal();
  // Tells the operator that restoreJournal wrote the journal again.
  void sayJournalRestored(long records) const;
  // The repeat check's index of the journal text Edit12 holds.
  const journal::Index& journalIndex() const { return journalIndex_; }

  // The day's serial numbers (numbers.cpp).
  // The next contact goes out with `next`, as carrying on or a new log found.
  void startNumbering(int next);
  // The number box shows the counter.
  void showNextNumber();
  // The number of the contact under way, taken for this program from the
  // day's sequence and on disk before it is composed or keyed; the same
  // number again until it is recorded. Throws when none is left.
  int takeNumber();
  // Another copy took numbers: the box moves on past them, unless this
  // program has taken the number shown.
  void followSequence();
  // The number the contact under way has taken; 0 when none.
  int takenNumber() const { return taken_; }
  // How far the counter moved past numbers that other programs took.
  int skippedNumbers() const { return skipped_; }

  // Window flow.
  void Button2Click();
  void Button4Click();
  void FormClose();

 private:
  // UT from the system's UT, or from the local time and a typed offset;
  // the date box too when `showDate`, or when the UT date has turned.
  void showUt(bool showDate);
  // The zone's offset now, in whole hours towards Greenwich.
  tk::Text zoneOffsetText();

  Program& program_;
  // The offset of the last tick whose offset box held a whole number in
  // -kMaxOffset..kMaxOffset.
  static constexpr int kMaxOffset = 24;
  int lastOffset_ = 0;
  // The offset box's text as the clock put it there.
  tk::Text zoneOffset_;
  // The UT date of the last tick.
  tk::Text shownDate_;
  // The composed line whose journal record is on disk: carrying on takes
  // the next number from the journal too, so a recorded contact needs one.
  tk::Text journaledLine_;
  // The record button's key under way is Enter (not Space, not a click).
  bool recordByEnter_ = false;
  // The day's sequence: the number taken for the contact under way, and
  // the numbers passed over because another program took them.
  int taken_ = 0;
  int skipped_ = 0;
  static tk::Text serialsEnd();
  // How far Edit12 holds the journal.
  tk::FileMark journalMark_;
  bool journalInBox_ = false;
  tk::Text unreadRecords_;
  journal::Index journalIndex_;
};
