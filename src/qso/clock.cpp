// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO window's clock, date, offset box, UT box and post-contest mode.
#include <cstdio>

#include "app/program.h"
#include "qso/exchange.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

void TForm2::showUt() {
  int offset = 0;
  const tk::Text& text = Edit1.text();
  // A lone "-" or a "-" after a digit is no offset: keep the last good one
  // rather than raise an error box every second. An offset beyond a day
  // would make no hour of UT (nor a number of the UT box) either.
  if (text.empty())
    lastOffset_ = 0;
  else if (tk::tryToInt(text, offset) && offset >= -kMaxOffset && offset <= kMaxOffset)
    lastOffset_ = offset;
  tk::DateTime now = app().clock().now();
  Edit3.setText(qso::utText(now.hour, now.minute, lastOffset_));
}

void TForm2::Timer1Timer() { showUt(); }

void TForm2::FormActivate() {
  Timer1.interval = 1000;
  Edit1.setFocus();
  Edit3.setText("  ");
  // Keys typed into Call before the next tick would meet the blanks.
  showUt();
  Call.setFocus();
  tk::DateTime today = app().clock().now();
  char date[32];
  std::snprintf(date, sizeof date, "%d-%02d-%02d", today.year, today.month, today.day);
  Edit2.setText(date);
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
