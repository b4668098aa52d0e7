// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_window.h"

#include <algorithm>

#include "app/program.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"
#include "toolkit/keys.h"
#include "toolkit/text.h"
#include "tour/tour_window.h"

namespace {

// Lays out the settings window and moves values between its boxes and a map from "group/key" to
// text. open fetches the values in force and load spreads them over the boxes; values gathers them
// again for Save and the Try buttons, carrying along a few keys that have no box. save hands the
// map to onSave and then either hides the window or lets refuse point at the box at fault. Apart
// from an empty cwdaemon address nothing is checked here: the rules lie behind the callbacks,
// which are set from outside.
constexpr int kPixels = 12;
constexpr int kRow = 26;
constexpr int kBoxHeight = 21;
// Left column: labels, then boxes; right column: the F keys.
constexpr int kLeftLabel = 12;
constexpr int kLeftBox = 136;
constexpr int kLeftWidth = 220;
constexpr int kRightLabel = 376;
constexpr int kRightBox = 400;
constexpr int kRightWidth = 340;
constexpr int kFirstRow = 30;
// The address boxes leave room for their "Try" buttons.
constexpr int kAddressWidth = 160;
// The button fills the rest of the column's width: it starts at 136 + 160 + 6 = 302 and is 220 -
// 160 - 6 = 54 wide, so it ends at 356, level with the wide boxes.
constexpr int kTryLeft = kLeftBox + kAddressWidth + 6;
constexpr int kTryWidth = kLeftWidth - kAddressWidth - 6;

// The station window's keys of [station], in its order.
const char* const kStationKeys[6] = {"callsign", "location", "name", "address", "soapbox1", "soapbox2"};
// Matched with kStationKeys by position, so both lists must change together.
const char* const kStationLabels[6] = {"Callsign", "Locator", "Name", "Address", "Soapbox 1", "Soapbox 2"};

// Returns the control itself, so that the constructor can create, place and bind a member
// reference in one expression.
template <class C>
C& place(C& c, int left, int top, int width, int height, bool bold = false) {
  c.geometry = {left, top, width, height};
  c.font = {kPixels, bold};
  return c;
}

tk::Label& text(tk::Label& l, int left, int top, const char* caption, bool bold = false) {
  place(l, left, top, 0, 0, bold);
  l.setCaption(caption);
  return l;
}

std::string fkey(int n) { return "keyer/f" + std::to_string(n); }

}  // namespace

// The positions carry meaning: load, values, keyerChosen and save take 0 for none, 1 for cwdaemon
// and 2 for the rig. Winkeyer ports are appended from 3 on.
const char* const SettingsWindow::kKeyerItems[3] = {"none", "cwdaemon", "the rig (rigctld)"};

// The initializer list creates the controls that members refer to. The station and message boxes
// start as null pointers there and are filled by the two loops in the body, which must run before
// the tab order below collects them.
SettingsWindow::SettingsWindow(Program& program)
    : tk::Form(program.app, "SettingsWindow"),
      stationBoxes{},
      rigAddress(place(add<tk::Edit>("rigAddress"), kLeftBox, 218, kAddressWidth, kBoxHeight)),
      rigTry(place(add<tk::Button>("rigTry"), kTryLeft, 217, kTryWidth, 23)),
      keyerChoice(place(add<tk::ListBox>("keyerChoice"), kLeftBox, 264, kLeftWidth, 50)),
      keyerAddress(place(add<tk::Edit>("keyerAddress"), kLeftBox, 320, kAddressWidth, kBoxHeight)),
      keyerTry(place(add<tk::Button>("keyerTry"), kTryLeft, 319, kTryWidth, 23)),
      speed(place(add<tk::Edit>("speed"), kLeftBox, 346, 60, kBoxHeight)),
      rst(place(add<tk::Edit>("rst"), kLeftBox, 372, 60, kBoxHeight)),
      cutNumbers(place(add<tk::CheckBox>("cutNumbers"), kLeftBox, 398, kLeftWidth, kBoxHeight)),
      messages{},
      esm(place(add<tk::CheckBox>("esm"), kRightBox, 244, kRightWidth, kBoxHeight)),
      clusterAddress(place(add<tk::Edit>("clusterAddress"), kRightBox + 64, 388, 150, kBoxHeight)),
      clusterLogin(place(add<tk::Edit>("clusterLogin"), kRightBox + kRightWidth - 80, 388, 80, kBoxHeight)),
      callsigns(place(add<tk::Edit>("callsigns"), kLeftBox, 450, kRightBox + kRightWidth - kLeftBox - 34, kBoxHeight)),
      callsignsPick(place(add<tk::Button>("callsignsPick"), kRightBox + kRightWidth - 28, 449, 28, 23)),
      fixedFont(place(add<tk::CheckBox>("fixedFont"), kLeftBox, 478, kRightBox + kRightWidth - kLeftBox, kBoxHeight)),
      tried(place(add<tk::Label>("tried"), kLeftLabel, 506, kRightBox + kRightWidth - kLeftLabel, 0)),
      commandLineNote(place(add<tk::Label>("commandLineNote"), kLeftLabel, 526, kRightBox + kRightWidth - kLeftLabel, 0)),
      macros(text(add<tk::Label>("macros"), kRightBox, 300,
                  "In the texts:\n{mycall}  your callsign\n{call}  the Call box\n"
                  "{rst}  the sent RST (if empty: RST for {rst})\n"
                  "{nr}  the sent number\n{suffix}  the sent suffix")),
      problem(place(add<tk::Label>("problem"), kLeftLabel, 546, kRightBox + kRightWidth - kLeftLabel, 0, true)),
      saveButton(place(add<tk::Button>("saveButton"), 552, 570, 88, 25)),
      cancelButton(place(add<tk::Button>("cancelButton"), 652, 570, 88, 25)),
      program_(program) {
  setCaption("Settings");
  geometry = {140, 40, 760, 632};
  font = {kPixels, false};

  text(add<tk::Label>("stationHeading"), kLeftLabel, 8, "Station data", true);
  for (int i = 0; i < 6; ++i) {
    int top = kFirstRow + i * kRow;
    text(add<tk::Label>(std::string("label_") + kStationKeys[i]), kLeftLabel, top + 3, kStationLabels[i]);
    stationBoxes[i] = &place(add<tk::Edit>(kStationKeys[i]), kLeftBox, top, kLeftWidth, kBoxHeight);
    // fields_ ties a key to its label and box. refuse needs the entry to name and focus the box; a
    // key without one gets only the bare reason.
    fields_[std::string("station/") + kStationKeys[i]] = {kStationLabels[i], stationBoxes[i]};
  }
  text(add<tk::Label>("radioHeading"), kLeftLabel, 196, "Rig and keyer", true);
  // Labels take their top from the box they belong to, so they move with it: the rig box at 218
  // puts this one at 221.
  text(add<tk::Label>("rigLabel"), kLeftLabel, rigAddress.geometry.top + 3, "Rig (rigctld)");
  text(add<tk::Label>("keyerLabel"), kLeftLabel, keyerChoice.geometry.top + 3, "CW keyer");
  text(add<tk::Label>("keyerAddressLabel"), kLeftLabel, keyerAddress.geometry.top + 3, "cwdaemon at");
  text(add<tk::Label>("speedLabel"), kLeftLabel, speed.geometry.top + 3, "Speed (WPM)");
  text(add<tk::Label>("rstLabel"), kLeftLabel, rst.geometry.top + 3, "RST for {rst}");
  text(add<tk::Label>("speedRange"), kLeftBox + 68, speed.geometry.top + 3, "4 to 60");
  text(add<tk::Label>("rstNote"), kLeftBox + 68, rst.geometry.top + 3, "while the sent RST is empty");
  text(add<tk::Label>("addressNote"), kLeftBox, rigAddress.geometry.top + 23, "HOST:PORT; empty: no rig link");
  text(add<tk::Label>("messagesHeading"), kRightLabel, 8, "CW messages", true);
  for (int i = 0; i < 8; ++i) {
    int top = kFirstRow + i * kRow;
    std::string name = "F" + std::to_string(i + 1);
    text(add<tk::Label>("label" + name), kRightLabel, top + 3, name.c_str());
    messages[i] = &place(add<tk::Edit>(name), kRightBox, top, kRightWidth, kBoxHeight);
    fields_[fkey(i + 1)] = {name, messages[i]};
  }
  text(add<tk::Label>("esmNote"), kRightBox + 18, esm.geometry.top + 22, "Enter after Call sends F5 and F2, on recording F3");
  text(add<tk::Label>("clusterLabel"), kRightBox, clusterAddress.geometry.top + 3, "DX cluster");
  text(add<tk::Label>("clusterLoginLabel"), kRightBox + kRightWidth - 118, clusterAddress.geometry.top + 3, "login");
  text(add<tk::Label>("clusterNote"), kRightBox + 64, clusterAddress.geometry.top + 23,
       "HOST:PORT; empty: no spots");
  text(add<tk::Label>("callsignsLabel"), kLeftLabel, callsigns.geometry.top + 3, "Callsign list");
  text(add<tk::Label>("callsignsNote"), kLeftBox, callsigns.geometry.top - 16,
       "The tour window's partial check; empty for hamradio-files' MASTER.SCP");
  fields_["rig/address"] = {"Rig", &rigAddress};
  fields_["keyer/address"] = {"cwdaemon at", &keyerAddress};
  fields_["keyer/wpm"] = {"Speed", &speed};
  fields_["keyer/rst"] = {"RST", &rst};
  fields_["keyer/cut_numbers"] = {"Cut numbers", &cutNumbers};
  fields_["keyer/esm"] = {"Enter Sends Message", &esm};
  fields_["cluster/address"] = {"DX cluster", &clusterAddress};
  fields_["cluster/login"] = {"Cluster login", &clusterLogin};
  fields_["tour/callsigns"] = {"Callsign list", &callsigns};
  fields_["editor/fixed_font"] = {"Fixed-width font", &fixedFont};

  keyerChoice.setItems({kKeyerItems[0], kKeyerItems[1], kKeyerItems[2]});
  keyerChoice.setItemIndex(0);
  cutNumbers.setCaption("Cut numbers: T for 0, N for 9");
  esm.setCaption("Enter Sends Message");
  rigTry.setCaption("Try");
  keyerTry.setCaption("Try");
  callsignsPick.setCaption("...");
  fixedFont.setCaption("Fixed-width font in the report editor");
  saveButton.setCaption("Save");
  cancelButton.setCaption("Cancel");

  // Tab and Enter go through the window as it reads: the left column, the
  // F keys, the list, the buttons.
  std::vector<tk::Control*> order(stationBoxes.begin(), stationBoxes.end());
  for (tk::Control* c : std::initializer_list<tk::Control*>{&rigAddress, &rigTry, &keyerChoice, &keyerAddress,
                                                            &keyerTry, &speed, &rst, &cutNumbers})
    order.push_back(c);
  order.insert(order.end(), messages.begin(), messages.end());
  for (tk::Control* c : std::initializer_list<tk::Control*>{&esm, &clusterAddress, &clusterLogin, &callsigns, &callsignsPick, &fixedFont, &saveButton,
                                                            &cancelButton})
    order.push_back(c);
  for (size_t i = 0; i < order.size(); ++i) {
    // The position in `order` is the tab order: the station boxes get 0 to 5, the rig address 6
    // and its Try button 7. A new control has to be put into `order` where it should be reached.
    order[i]->tabOrder = static_cast<int>(i);
    // Enter moves on, as in the station window; on a button it clicks.
    if (order[i]->kind() != tk::Kind::Button)
      order[i]->onKeyPress = [this](char& k) {
        if (k != tk::kEnter) return;
        // The key comes by reference, so 0 is passed back in place of the Enter that has been used
        // here.
        k = 0;
        next();
      };
  }
  saveButton.onClick = [this] { save(); };
  rigTry.onClick = [this] {
    // Shown before the call because onTry may answer at once, for example when no rig address is
    // set, and that answer has to replace this text.
    showTried("Rig: trying " + rigAddress.text() + "...");
    // Hands over what the boxes hold now, without saving it.
    if (onTry) onTry(true, values());
  };
  keyerTry.onClick = [this] {
    showTried("Keyer: keying E...");
    if (onTry) onTry(false, values());
  };
  keyerChoice.onSelect = [this] { keyerChosen(); };
  callsignsPick.onClick = [this] { pickCallsigns(); };
  cancelButton.onClick = [this] { hide(); };
  onEscape = [this] {
    hide();
    return true;
  };
}

void SettingsWindow::attach() {
  TForm2& qso = program_.Form2;
  // The capture moves the earlier handler into the new one before the assignment replaces it. Keys
  // other than 9 still go to it, and without an earlier handler they report false.
  qso.onFunctionKey = [this, earlier = std::move(qso.onFunctionKey)](int n) {
    if (n != 9) return earlier && earlier(n);
    open();
    return true;
  };
  program_.tourWindow.settingsButton.onClick = [this] { open(); };
}

void SettingsWindow::open() {
  // An open window only gets the focus; loading again would overwrite what has been typed but not
  // saved.
  if (visible()) {
    setFocus();
    return;
  }
  // Without this callback the boxes keep what they held before.
  if (inForce) load(inForce());
  problem.setCaption("");
  show();
  stationBoxes[0]->setFocus();
}

void SettingsWindow::showTried(const tk::Text& answer) { tried.setCaption(answer); }

void SettingsWindow::keyerChosen() {
  // An address only for the keyer that has one.
  keyerAddress.setEnabled(keyerChoice.itemIndex() == 1);
  // Any choice but "none" can be tried, including the rig and a Winkeyer, whose address box stays
  // disabled.
  keyerTry.setEnabled(keyerChoice.itemIndex() > 0);
}

void SettingsWindow::pickCallsigns() {
  // While the box is untouched the dialog starts from the stored bytes, since a file name that is
  // not UTF-8 may not survive the way through the box's text and back.
  std::string current = callsigns.text() == tk::fromUtf8(loadedCallsigns_) ? loadedCallsigns_ : tk::toUtf8(callsigns.text());
  std::string chosen = app().dialogs().chooseFile("Callsign list", current);
  // An empty answer changes neither the box nor the remembered path.
  if (chosen.empty()) return;
  callsigns.setText(tk::fromUtf8(chosen));
  // The name as chosen, whatever letters it has.
  loadedCallsigns_ = chosen;
}

void SettingsWindow::next() {
  std::vector<tk::Control*> order = tabOrder();
  // Enter goes from field to field; the buttons beside the boxes are Tab's.
  std::erase_if(order, [this](tk::Control* c) { return c == &rigTry || c == &keyerTry || c == &callsignsPick; });
  auto it = std::find(order.begin(), order.end(), app().focused());
  // The step forward happens only when the focused control was found. After the last one, or with
  // the focus on a control left out above, the focus stays where it is.
  if (it != order.end() && ++it != order.end()) (*it)->setFocus();
}

void SettingsWindow::load(const Values& values) {
  // A missing key gives an empty text, so its box is cleared and does not keep what an earlier
  // opening put there.
  auto value = [&](const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? tk::Text() : tk::fromUtf8(it->second);
  };
  for (int i = 0; i < 6; ++i) stationBoxes[i]->setText(value(std::string("station/") + kStationKeys[i]));
  rigAddress.setText(value("rig/address"));
  tk::Text keyer = value("keyer/address");
  bool rig = tk::upperAscii(tk::trim(keyer)) == "RIG";
  // A Winkeyer's port: one found, or the one in the file though not found now.
  ports_ = serialPorts ? serialPorts() : std::vector<SerialPort>{};
  // The same test as in parseKeyer: a leading slash means a serial device, anything else is an
  // address, "rig" or nothing.
  std::string device = tk::trim(keyer).starts_with('/') ? tk::toUtf8(tk::trim(keyer)) : std::string();
  auto port = std::find_if(ports_.begin(), ports_.end(), [&](const SerialPort& p) { return p.path == device; });
  // Without this entry the port could not be selected, and saving would lose it while the device
  // is unplugged. insert may move the vector's elements, so `port` has to take the iterator it
  // returns.
  if (!device.empty() && port == ports_.end()) port = ports_.insert(ports_.end(), {device, device + ", not found now"});
  std::vector<tk::Text> items{kKeyerItems[0], kKeyerItems[1], kKeyerItems[2]};
  for (const SerialPort& p : ports_) items.push_back(tk::fromUtf8("Winkeyer on " + p.name));
  keyerChoice.setItems(items);
  // Ports follow the three fixed items, so the second port has index 3 + 1 = 4; values subtracts
  // the 3 again.
  if (!device.empty())
    keyerChoice.setItemIndex(3 + static_cast<int>(port - ports_.begin()));
  else
    keyerChoice.setItemIndex(rig ? 2 : tk::trim(keyer).empty() ? 0 : 1);
  // For the rig or a serial port the choice in the list says it all, and the box stays empty.
  keyerAddress.setText(rig || !device.empty() ? tk::Text() : keyer);
  unshown_.clear();
  // These keys have no box and are carried from here to values unchanged. Save puts in force
  // whatever is parsed from the map, so a key dropped here would fall back to its default in the
  // running program.
  for (const char* key : {"keyer/sidetone", "keyer/ptt_lead", "keyer/ptt_tail", "cluster/max_age"})
    if (auto it = values.find(key); it != values.end()) unshown_.insert(*it);
  speed.setText(value("keyer/wpm"));
  rst.setText(value("keyer/rst"));
  // Only the exact text "true" checks the box. That is how writeKeyer spells it; a "yes" from
  // elsewhere would show as unchecked.
  cutNumbers.setChecked(value("keyer/cut_numbers") == "true");
  for (int i = 0; i < 8; ++i) messages[i]->setText(value(fkey(i + 1)));
  esm.setChecked(value("keyer/esm") == "true");
  clusterAddress.setText(value("cluster/address"));
  clusterLogin.setText(value("cluster/login"));
  fixedFont.setChecked(value("editor/fixed_font") == "true");
  callsigns.setText(value("tour/callsigns"));
  // Called directly so that the address box and its Try button fit the item just selected, without
  // relying on onSelect.
  keyerChosen();
  tried.setCaption("");
  tk::Text note;
  // An entry reads like "--rig localhost:4532", and the separator goes in only between entries. An
  // option whose value is missing from the map is shown with nothing after it.
  for (const auto& [key, option] : commandLine)
    note += tk::fromUtf8((note.empty() ? "" : "; ") + option + " " + (values.count(key) ? values.at(key) : ""));
  commandLineNote.setCaption(note.empty() ? note
                                          : "From the command line: " + note +
                                                ". Written to the file only when changed here.");
  auto list = values.find("tour/callsigns");
  // Remembers the bytes behind the text just put in the box. pickCallsigns and values compare the
  // box with them to tell an untouched path from an edited one.
  loadedCallsigns_ = list == values.end() ? std::string() : list->second;
}

// The reverse of load. A box that is empty still gives its key with an empty value: keepSettings
// replaces only the keys it is given, so a key left out would keep its old line in the file.
SettingsWindow::Values SettingsWindow::values() const {
  Values v;
  for (int i = 0; i < 6; ++i) v[std::string("station/") + kStationKeys[i]] = tk::toUtf8(stationBoxes[i]->text());
  v["rig/address"] = tk::toUtf8(tk::trim(rigAddress.text()));
  int keyer = keyerChoice.itemIndex();
  v["keyer/address"] = keyer == 2 ? "rig" : keyer == 1 ? tk::toUtf8(tk::trim(keyerAddress.text())) : "";
  // Item 4 stands for ports_[1]. The bounds check keeps an item without a port from reading past
  // the end; the address then stays empty, as set above.
  if (keyer >= 3 && keyer - 3 < static_cast<int>(ports_.size())) v["keyer/address"] = ports_[static_cast<size_t>(keyer - 3)].path;
  for (const auto& [key, value] : unshown_) v[key] = value;
  v["keyer/wpm"] = tk::toUtf8(tk::trim(speed.text()));
  v["keyer/rst"] = tk::toUtf8(tk::trim(rst.text()));
  v["keyer/cut_numbers"] = cutNumbers.checked() ? "true" : "false";
  // Messages are not trimmed, unlike the addresses and numbers, so a blank at the start or end of
  // a text is kept.
  for (int i = 0; i < 8; ++i) v[fkey(i + 1)] = tk::toUtf8(messages[i]->text());
  v["keyer/esm"] = esm.checked() ? "true" : "false";
  v["cluster/address"] = tk::toUtf8(tk::trim(clusterAddress.text()));
  v["cluster/login"] = tk::toUtf8(tk::trim(clusterLogin.text()));
  v["editor/fixed_font"] = fixedFont.checked() ? "true" : "false";
  // Untouched, the path stays as it was, whatever letters it has.
  v["tour/callsigns"] =
      callsigns.text() == tk::fromUtf8(loadedCallsigns_) ? loadedCallsigns_ : tk::toUtf8(callsigns.text());
  return v;
}

void SettingsWindow::save() {
  Values v = values();
  // "cwdaemon" with no address would quietly mean no keyer.
  if (keyerChoice.itemIndex() == 1 && v["keyer/address"].empty())
    return refuse({"keyer/address", "", "cwdaemon needs its HOST:PORT"});
  if (onSave) {
    // A refusal leaves the window open with the boxes as typed. It is hidden only when onSave has
    // no objection or is not set.
    if (std::optional<Refusal> r = onSave(v)) return refuse(*r);
  }
  hide();
}

void SettingsWindow::refuse(const Refusal& r) {
  auto field = fields_.find(r.key);
  // Reached by the empty key of a failed write, and by a key without a box such as
  // "keyer/ptt_lead". There is nothing to focus then, so only the reason is shown.
  if (field == fields_.end()) {
    problem.setCaption("Nothing saved: " + tk::fromUtf8(r.why));
    return;
  }
  const auto& [label, box] = field->second;
  problem.setCaption(label + " \"" + tk::fromUtf8(r.value) + "\": " + tk::fromUtf8(r.why) + ". Nothing saved.");
  box->setFocus();
}
