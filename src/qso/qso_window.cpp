// SPDX-License-Identifier: GPL-3.0-or-later
#include "qso/qso_window.h"

#include "app/program.h"
#include "editor/editor_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"

namespace {

// Builds the QSO window and connects its controls to their handlers. The constructor creates each
// control in the initializer list, sets captions, colours and visibility in its body, and attaches
// the handlers last. Most of those handlers are defined elsewhere (clock.cpp, entry.cpp,
// src/journal); only the window flow is here. Each timer tick updates the clock and then lets the
// number box follow the shared sequence. Closing the window leads through FormClose, which puts
// back a missing report before it ends the program through the station window.
const tk::Color kCream = tk::Color::of(255, 251, 240);
const tk::Color kMoneyGreen = tk::Color::of(192, 220, 192);

// Returns the control it was given, so a reference member can be bound and laid out in one
// initializer. A control placed without `tab` gets -1, which keeps it out of the Tab sequence.
template <class C>
C& place(C& c, int left, int top, int width, int height, int pixels, int tab = -1) {
  c.geometry = {left, top, width, height};
  c.font = {pixels, true};
  c.tabOrder = tab;
  return c;
}

// The caption is converted from UTF-8 because the program's texts are code page 1251: "№" is three
// bytes in the source and one on the label.
tk::Label& label(tk::Label& l, int left, int top, const char* utf8, int pixels, tk::Color color) {
  place(l, left, top, 0, 0, pixels);
  l.setCaption(tk::fromUtf8(utf8));
  l.color = color;
  return l;
}

// Unlike a label's caption, `text` is set unconverted, so keep it ASCII or pass it through
// tk::fromUtf8 afterwards.
tk::Edit& edit(tk::Edit& e, int left, int top, int width, int height, int pixels, int tab, const char* text = "") {
  place(e, left, top, width, height, pixels, tab);
  e.setText(text);
  return e;
}

}  // namespace

// C++ binds the members in the order the class declares them, not in the order of this list, so
// keep the two alike. `program_` comes last: no control's initializer may use it. The tab numbers
// follow the operator's path and not the creation order: Call is 3, before the band list (4) and
// the date (5).
TForm2::TForm2(Program& program)
    : tk::Form(program.app, "Form2"),
      Label1(label(add<tk::Label>("Label1"), 16, 20, "UT= Local Time -", 11, {})),
      Edit1(edit(add<tk::Edit>("Edit1"), 128, 16, 33, 21, 11, 1, "4")),
      Label2(label(add<tk::Label>("Label2"), 176, 20, "UT=", 11, {})),
      Edit3(edit(add<tk::Edit>("Edit3"), 208, 16, 49, 21, 11, 2)),
      Edit2(edit(add<tk::Edit>("Edit2"), 272, 16, 89, 21, 11, 5)),
      Label3(label(add<tk::Label>("Label3"), 16, 60, "Band:", 11, {})),
      ListBox1(place(add<tk::ListBox>("ListBox1"), 56, 52, 65, 36, 11, 4)),
      Button3(place(add<tk::Button>("Button3"), 376, 16, 137, 25, 11, 17)),
      Timer1(addTimer("Timer1")),
      Label4(label(add<tk::Label>("Label4"), 56, 136, "RX:", 32, {})),
      Label5(label(add<tk::Label>("Label5"), 232, 112, "Call", 13, kCream)),
      Label6(label(add<tk::Label>("Label6"), 328, 112, "RST", 13, kCream)),
      Label7(label(add<tk::Label>("Label7"), 384, 112, "№ QSO", 13, kCream)),
      Label8(label(add<tk::Label>("Label8"), 464, 112, "Suffics", 13, kCream)),
      Call(edit(add<tk::Edit>("Call"), 176, 136, 129, 28, 16, 3)),
      Edit4(edit(add<tk::Edit>("Edit4"), 312, 136, 57, 28, 16, 6)),
      Edit5(edit(add<tk::Edit>("Edit5"), 376, 136, 57, 28, 16, 7)),
      Edit6(edit(add<tk::Edit>("Edit6"), 440, 136, 81, 28, 16, 8)),
      Edit14(edit(add<tk::Edit>("Edit14"), 176, 170, 169, 24, 13, 16)),
      Label9(label(add<tk::Label>("Label9"), 56, 248, "TX:", 32, {})),
      Label10(label(add<tk::Label>("Label10"), 224, 224, "Call", 13, kCream)),
      Label11(label(add<tk::Label>("Label11"), 320, 224, "RST", 13, kCream)),
      Label12(label(add<tk::Label>("Label12"), 384, 224, "№ QSO", 13, kCream)),
      Label13(label(add<tk::Label>("Label13"), 456, 224, "Suffics", 13, kCream)),
      Edit7(edit(add<tk::Edit>("Edit7"), 176, 248, 129, 28, 16, 9)),
      Edit8(edit(add<tk::Edit>("Edit8"), 320, 248, 49, 28, 16, 10)),
      Edit9(edit(add<tk::Edit>("Edit9"), 376, 248, 57, 28, 16, 11, "001")),
      Edit10(edit(add<tk::Edit>("Edit10"), 440, 248, 81, 28, 16, 12, "QRP")),
      Edit11(edit(add<tk::Edit>("Edit11"), 16, 304, 601, 21, 11, 13)),
      Edit12(edit(add<tk::Edit>("Edit12"), 16, 88, 121, 21, 11, 18, "Edit12")),
      Edit13(edit(add<tk::Edit>("Edit13"), 16, 112, 121, 21, 11, 19, "Edit13")),
      Button1(place(add<tk::Button>("Button1"), 24, 360, 121, 33, 11, 0)),
      Image1(add<tk::Image>("Image1")),
      Button2(place(add<tk::Button>("Button2"), 400, 360, 265, 33, 11, 14)),
      Button4(place(add<tk::Button>("Button4"), 536, 8, 113, 33, 11, 15)),
      // In the free corner below the picture; no tab stop, so Tab and the
      // keyboard never meet it.
      toursButton(place(add<tk::Button>("toursButton"), 632, 192, 81, 25, 11)),
      rigStatus(place(add<tk::Label>("rigStatus"), 16, 334, 416, 16, 11)),
      keyerStatus(place(add<tk::Label>("keyerStatus"), 440, 334, 280, 16, 11)),
      program_(program) {
  setCaption("QSO");
  geometry = {109, 71, 733, 424};
  font = {11, true};

  Edit3.color = kCream;
  // bandToken cuts these items down for the report and the journal: "7000" gives "7", "14000"
  // gives "14". A new band must suit that rule.
  ListBox1.setItems({"7000", "14000"});
  Button3.setCaption("Post-contest mode");
  Timer1.interval = 1000;
  Timer1.enabled = true;
  // The number sent comes from the program's counter, never from this box, so a number typed here
  // would differ from the one taken.
  Edit9.setReadOnly(true);
  Edit14.setReadOnly(true);
  Label7.hint = "No. of the contact: the number received";
  Label12.hint = "No. of the contact: the number sent";
  Edit14.hint = "Agn QSO (Повтор): a repeat, this station is in the log for this band and tour";
  Edit14.color = kMoneyGreen;
  Edit14.setVisible(false);
  Edit12.setVisible(false);
  // The index must describe exactly the text Edit12 holds, even the initial one set above;
  // journalRead() still answers empty until the journal has been read.
  journalIndex_.reset(Edit12.text());
  Edit13.setVisible(false);
  Button1.setCaption(tk::fromUtf8("Записать"));
  Button1.hint = "Record the contact";
  Button1.setVisible(false);
  Image1.geometry = {536, 80, 177, 97};
  Image1.picture = "station";
  Button2.setCaption(tk::fromUtf8("Просмотр и редактирование отчёта."));
  Button2.hint = "View and edit the report";
  Button4.setCaption("Close");
  Button4.setVisible(false);
  toursButton.setCaption("Tours F12");
  rigStatus.setVisible(false);
  keyerStatus.setVisible(false);
  // The system knows its zone: UT is right without typing. A zone of half
  // or three quarters of an hour keeps its whole hours (towards Greenwich).
  zoneOffset_ = zoneOffsetText();
  // Replaces the "4" given at creation. The copy in `zoneOffset_` is what tells an offset put here
  // by the clock from one the operator typed.
  Edit1.setText(zoneOffset_);

  onActivate = [this] { FormActivate(); };
  onClose = [this] { FormClose(); };
  // If this copy shows 12 untaken and the sequence on disk has reached 14, followSequence moves
  // the box to 15 and counts three numbers skipped. A number already taken for the contact under
  // way stays.
  Timer1.onTimer = [this] {
    Timer1Timer();
    followSequence();
  };
  Edit1.onKeyPress = [this](char& k) { Edit1KeyPress(k); };
  Edit1.onEnter = [this] { Edit1Enter(); };
  Edit1.onExit = [this] { Edit1Exit(); };
  Edit3.onKeyPress = [this](char& k) { Edit3KeyPress(k); };
  Button3.onClick = [this] { Button3Click(); };
  Call.onEnter = [this] { CallEnter(); };
  Call.onKeyPress = [this](char& k) { CallKeyPress(k); };
  Edit4.onKeyPress = [this](char& k) { Edit4KeyPress(k); };
  Edit5.onKeyPress = [this](char& k) { Edit5KeyPress(k); };
  Edit6.onKeyPress = [this](char& k) { Edit6KeyPress(k); };
  Edit8.onKeyPress = [this](char& k) { Edit8KeyPress(k); };
  Edit10.onKeyPress = [this](char& k) { Edit10KeyPress(k); };
  Edit11.onEnter = [this] { Edit11Enter(); };
  Edit11.onKeyPress = [this](char& k) { Edit11KeyPress(k); };
  // Each key pressed on the button sets the flag anew, so a Space after an Enter clears it.
  // Button1Click is the same for both keys and could not tell them apart itself.
  Button1.onKeyPress = [this](char& k) { recordByEnter_ = k == tk::kEnter; };
  Button1.onClick = [this] { Button1Click(); };
  Button2.onClick = [this] { Button2Click(); };
  Button4.onClick = [this] { Button4Click(); };
}

void TForm2::Button2Click() { program_.Form3.show(); }

// Goes through close() and not straight to the station window, so that the report check in
// FormClose is not passed over.
void TForm2::Button4Click() { close(); }

// Any close of this window ends the program. A report gone missing is
// written again first: the contacts recorded must outlive the program.
void TForm2::FormClose() {
  TForm1& station = program_.Form1;
  tk::LaterErrors later(app());
  // Run through `later` so that an error while the report is written does not keep the program
  // from ending.
  later.run([&] {
    if (station.restoreReport()) station.sayReportRestored();
  });
  // Errors are shown before the click below, while there is still a program to show them.
  later.report();
  station.Button2.click();
}
