// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings window: the station data, the rig and the keyer, the F key
// texts and the callsign list, as the settings file holds them. Opened with
// F9 in the QSO window or the tour window's button; a normal window beside
// the others, so the contest goes on while it is open. What Save does with
// the values (check, write, put in force) is the caller's.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/form.h"

class Program;

class SettingsWindow : public tk::Form {
 public:
  explicit SettingsWindow(Program& program);

  // Settings as the file holds them: "group/key" -> UTF-8 text.
  using Values = std::map<std::string, std::string>;
  // A value Save refused, or (no key) why nothing could be written.
  struct Refusal {
    std::string key;
    std::string value;
    std::string why;
  };

  // [station], in the station window's order.
  std::array<tk::Edit*, 6> stationBoxes;
  tk::Edit& rigAddress;
  tk::Button& rigTry;        // reads the frequency at the address typed
  tk::ListBox& keyerChoice;  // none, cwdaemon, the rig, then a Winkeyer on each serial port
  tk::Edit& keyerAddress;    // cwdaemon's; enabled only while it is chosen
  tk::Button& keyerTry;      // keys "E" through the keyer chosen
  tk::Edit& speed;
  tk::Edit& rst;
  tk::CheckBox& cutNumbers;
  std::array<tk::Edit*, 8> messages;
  tk::CheckBox& esm;
  tk::Edit& clusterAddress;  // [cluster]: the DX cluster's HOST:PORT
  tk::Edit& clusterLogin;    // empty: the station's callsign
  tk::Edit& callsigns;
  tk::Button& callsignsPick;  // a file chooser for the list
  tk::CheckBox& fixedFont;    // [editor] fixed_font
  tk::Label& tried;           // what the last "Try" found
  tk::Label& commandLineNote;
  tk::Label& macros;
  tk::Label& problem;
  tk::Button& saveButton;
  tk::Button& cancelButton;

  // A serial port a Winkeyer may be on: its path and what the list shows.
  struct SerialPort {
    std::string path;
    std::string name;
  };
  // The serial ports there are, asked for at each opening.
  std::function<std::vector<SerialPort>()> serialPorts;

  // The settings in force, asked for at each opening.
  std::function<Values()> inForce;
  // Checks, writes and puts `values` in force; a refusal leaves all as it was.
  std::function<std::optional<Refusal>(const Values&)> onSave;
  // "Try": the rig (true) or the keyer at what the boxes read; the answer
  // comes to showTried, now or later.
  std::function<void(bool rig, const Values&)> onTry;
  void showTried(const tk::Text& answer);
  // Keys whose values the command line gave, by option ("--rig"): shown
  // as such.
  std::map<std::string, std::string> commandLine;

  // Takes F9 of the QSO window and the tour window's button; once every
  // window exists.
  void attach();
  // Shows the window with the settings in force, the first box focused; an
  // open one only comes to the front, edits and all.
  void open();
  void load(const Values& values);
  // What Save writes.
  Values values() const;
  void save();

  static const char* const kKeyerItems[3];

 private:
  void refuse(const Refusal& r);
  void next();
  void keyerChosen();
  void pickCallsigns();

  Program& program_;
  // What the window calls each key of the file, and the box it is edited in.
  std::map<std::string, std::pair<std::string, tk::Control*>> fields_;
  // The callsign list's path as loaded: the box holds it in code page 1251,
  // where a name of other letters would come back as "?".
  std::string loadedCallsigns_;
  // The ports of the keyer list, after its first three items.
  std::vector<SerialPort> ports_;
  // Winkeyer settings the window has no box for: written back as loaded.
  Values unshown_;
};
