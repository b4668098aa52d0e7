// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO window's clock, date, offset box, UT box and post-contest mode.
#include "app/program.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

tk::Text TForm2::zoneOffsetText() { return std::to_string(app().clock().utcOffset() / 3600); }

bool TForm2::offsetFollowsZone() const { return Edit1.text() == zoneOffset_; }

void TForm2::showUt(bool showDate) {
  tk::Clock& clock = app().clock();
  tk::DateTime ut;
  // Untouched by the operator, or given the zone's own hours back: UT
  // straight from the system, right in a zone of half hours and across a
  // change to summer time; the box shows the zone's whole hours as they are
  // now.
  bool follows = offsetFollowsZone();
  zoneOffset_ = zoneOffsetText();
  if (follows || offsetFollowsZone()) {
    Edit1.setText(zoneOffset_);
    lastOffset_ = tk::toInt(zoneOffset_);
    ut = clock.utc();
  } else {
    int offset = 0;
    const tk::Text& text = Edit1.text();
    // A lone "-" or a "-" after a digit is no offset: keep the last good one
    // rather than raise an error box every second. An offset beyond a day
    // would make no hour of UT (nor a number of the UT box) either.
    if (text.empty())
      lastOffset_ = 0;
    else if (tk::tryToInt(text, offset) && offset >= -kMaxOffset && offset <= kMaxOffset)
      lastOffset_ = offset;
    ut = tk::shifted(clock.now(), -3600L * lastOffset_);
  }
  Edit3.setText(qso::utText(ut.hour, ut.minute, 0));
  // The date box is the contact's UT date: it turns at 00:00 UT, and a date
  // typed into it stays until then.
  tk::Text date = tk::isoDate(ut);
  if (showDate || date != shownDate_) Edit2.setText(date);
  shownDate_ = date;
}

void TForm2::Timer1Timer() { showUt(false); }

void TForm2::FormActivate() {
  Timer1.interval = 1000;
  Edit1.setFocus();
  Edit3.setText("  ");
  // Keys typed into Call before the next tick would meet the blanks.
  showUt(false);
  Call.setFocus();
  showUt(true);
}

void TForm2::Edit1KeyPress(char& key) {
  if (key == tk::kEnter) Call.setFocus();
  if ((key < '0' || key > '9') && key != '-') key = 0;
}

void TForm2::Edit1Enter() { Timer1.enabled = false; }

void TForm2::Edit1Exit() { Timer1.enabled = true; }

void TForm2::Edit3KeyPress(char& key) {
  if (tk::endsField(key)) Call.setFocus();
}

void TForm2::Button3Click() {
  app().showMessage(tk::fromUtf8("Вы входите в режим составления отчёта\r"
                                 "после теста.Записываете дату, один раз.\r"
                                 " Время и другие данные.Для выхода достаточно выйти в редактор."));
  Timer1.enabled = false;
}

tk::Text TForm2::bandToken() const { return qso::bandToken(ListBox1.selectedItem()); }

tk::Text TForm2::tourLabel() const { return qso::tourLabel(tk::toInt(Edit3.text())); }
