// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's and the keyer's groups of the settings file.
#include <charconv>

#include "settings/groups.h"
#include "toolkit/text.h"

namespace settings {

namespace {

// Reads and writes the rig and keyer groups. Both take a HOST:PORT address through one helper, in
// which the command line beats the file. parseKeyer first picks a way of keying, then checks the
// remaining keys, and at the end drops the way it picked if a value that keying depends on was
// bad. The writers put the same fields back as text under the same keys.
const char* const kRigOff = "the rig link stays off";
const char* const kKeyerOff = "CW keying stays off";

// from_chars accepts no leading blank or plus sign and reports an overflow; the end check refuses
// trailing text. "25x" fails although 25 is already stored in `out`, so `out` counts only when
// this returns true.
bool wholeNumber(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// An address from the command line wins; an empty one means none.
std::optional<radio::Endpoint> address(Reading& file, const std::optional<std::string>& option, const char* optionName,
                                       const char* key, std::uint16_t port, const char* off) {
  const std::string* text = option ? &*option : file.find(key);
  // A missing and a blank address both mean no link and are not reported; only a text that does
  // not parse is.
  if (!text || tk::trim(*text).empty()) return std::nullopt;
  std::optional<radio::Endpoint> e = radio::parseEndpoint(*text, port);
  if (!e) file.bad(option ? optionName : key, *text, "not HOST:PORT", off);
  return e;
}

}  // namespace

std::string addressText(const std::optional<radio::Endpoint>& e) {
  if (!e) return {};
  // A colon inside the host marks an IPv6 address, which needs brackets to keep its own colons
  // apart from the port's: "::1" with port 4532 becomes "[::1]:4532".
  std::string host = e->host.find(':') == std::string::npos ? e->host : "[" + e->host + "]";
  return host + ":" + std::to_string(e->port);
}

void parseRig(Reading& file, Settings& into) {
  into.radio.rig = address(file, file.options.rig, "--rig", "rig/address", radio::kRigPort, kRigOff);
}

void writeRig(const Settings& from, Values& into) { into["rig/address"] = addressText(from.radio.rig); }

void parseKeyer(Reading& file, Settings& into) {
  radio::Settings& s = into.radio;
  // "rig" keys through the rig link; a host of that name is written "rig:6789".
  const std::string* keying = file.options.keyer ? &*file.options.keyer : file.find("keyer/address");
  if (keying && tk::upperAscii(tk::trim(*keying)) == "RIG")
    s.keyerRig = true;
  else if (keying && tk::trim(*keying).starts_with('/'))
    s.winkeyer = tk::trim(*keying);  // a serial device: a Winkeyer
  else
    s.keyer = address(file, file.options.keyer, "--keyer", "keyer/address", radio::kKeyerPort, kKeyerOff);

  // Cleared instead of returning at the first bad value, so that each bad value gets its own
  // problem line.
  bool keyerOk = true;
  if (const std::string* v = file.find("keyer/wpm")) {
    int wpm = 0;
    if (wholeNumber(tk::trim(*v), wpm) && wpm >= radio::kMinWpm && wpm <= radio::kMaxWpm) {
      s.wpm = wpm;
    } else {
      file.bad("keyer/wpm", *v, "not a whole number from 4 to 60", kKeyerOff);
      keyerOk = false;
    }
  }
  if (const std::string* v = file.find("keyer/rst")) {
    if (radio::validRst(tk::trim(*v))) {
      s.rst = tk::trim(*v);
    } else {
      file.bad("keyer/rst", *v, "not a CW report such as 599", kKeyerOff);
      keyerOk = false;
    }
  }
  if (const std::string* v = file.find("keyer/cut_numbers")) {
    if (!parseBool(tk::trim(*v), s.cutNumbers)) {
      file.bad("keyer/cut_numbers", *v, "neither true nor false", kKeyerOff);
      keyerOk = false;
    }
  }
  // For keys that may stay unset: a missing or blank value leaves the optional as it was, whereas
  // a blank "keyer/wpm" is reported as bad.
  auto number = [&](const char* key, int low, int high, const char* what, std::optional<int>& into) {
    const std::string* v = file.find(key);
    if (!v || tk::trim(*v).empty()) return;
    int n = 0;
    if (wholeNumber(tk::trim(*v), n) && n >= low && n <= high) {
      into = n;
    } else {
      file.bad(key, *v, what, kKeyerOff);
      keyerOk = false;
    }
  };
  number("keyer/sidetone", 400, 4000, "not a tone from 400 to 4000 Hz", s.sidetoneHz);
  number("keyer/ptt_lead", 0, 2500, "not a time from 0 to 2500 ms", s.pttLeadMs);
  number("keyer/ptt_tail", 0, 2500, "not a time from 0 to 2500 ms", s.pttTailMs);
  std::string expanded;
  for (size_t f = 0; f < s.messages.size(); ++f) {
    std::string key = "keyer/f" + std::to_string(f + 1);
    const std::string* v = file.find(key);
    if (!v) continue;
    // The expansion is only a test: its result is thrown away and the text is kept with its
    // braces, so the names in it survive being written back. The report and cut numbers are read
    // before this because `s` goes into the test.
    if (radio::expand(*v, s, {}, expanded)) {
      s.messages[f] = *v;
    } else {
      file.bad(key, *v, "holds a name in braces other than {mycall}, {call}, {rst}, {nr} and {suffix}", kKeyerOff);
      keyerOk = false;
    }
  }
  if (const std::string* v = file.find("keyer/esm")) {
    // Leaves keyerOk alone, so a bad value here does not turn keying off.
    if (!parseBool(tk::trim(*v), s.esm)) file.bad("keyer/esm", *v, "neither true nor false", "Enter sends nothing");
  }
  // Keying is off when none of these three is set. The speed, report and messages that were good
  // stay as read.
  if (!keyerOk) {
    s.keyer.reset();
    s.keyerRig = false;
    s.winkeyer.clear();
  }
}

void writeKeyer(const Settings& from, Values& into) {
  const radio::Settings& s = from.radio;
  // With no way of keying set, addressText gives an empty text, which parseKeyer reads back as no
  // keyer.
  into["keyer/address"] = s.keyerRig ? "rig" : !s.winkeyer.empty() ? s.winkeyer : addressText(s.keyer);
  auto number = [&](const char* key, const std::optional<int>& n) {
    // An unset number is left out of the map, not written as an empty value.
    if (n) into[key] = std::to_string(*n);
  };
  number("keyer/sidetone", s.sidetoneHz);
  number("keyer/ptt_lead", s.pttLeadMs);
  number("keyer/ptt_tail", s.pttTailMs);
  into["keyer/wpm"] = std::to_string(s.wpm);
  into["keyer/rst"] = s.rst;
  into["keyer/cut_numbers"] = s.cutNumbers ? "true" : "false";
  into["keyer/esm"] = s.esm ? "true" : "false";
  for (size_t i = 0; i < s.messages.size(); ++i) into["keyer/f" + std::to_string(i + 1)] = s.messages[i];
}

}  // namespace settings
