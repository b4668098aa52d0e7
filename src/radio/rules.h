// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure rules of the rig link and the keyer: their settings, the band of a rig frequency,
// the rig's answers, the status texts and the CW messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radio {

constexpr std::uint16_t kRigPort = 4532;    // rigctld
constexpr std::uint16_t kKeyerPort = 6789;  // cwdaemon
constexpr std::uint16_t kClusterPort = 7300;  // the usual DX cluster telnet port
// The speeds cwdaemon accepts.
constexpr int kMinWpm = 4;
constexpr int kMaxWpm = 60;
// A rigctld answer beyond this is garbage: no rig reaches it.
constexpr long long kMaxRigHz = 10'000'000'000;
// The longest text datagram cwdaemon keys whole: 0.10.2 keys the first 256
// bytes of a longer one and drops the rest.
constexpr std::size_t kKeyerTextLimit = 255;

struct Endpoint {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

// "HOST:PORT", "HOST" (the default port) or "[IPv6]:PORT"; nothing when bad.
std::optional<Endpoint> parseEndpoint(std::string_view text, std::uint16_t defaultPort);

// The texts of F1 to F8 as the settings file holds them, names in braces
// not yet replaced.
using Messages = std::array<std::string, 8>;
Messages defaultMessages();

// The rig's and the keyer's part of the settings, as the settings file's
// [rig] and [keyer] groups hold them.
struct Settings {
  std::optional<Endpoint> rig;
  std::optional<Endpoint> keyer;  // cwdaemon
  // Keying through the rig link instead: rigctld's send_morse.
  bool keyerRig = false;
  // Or a Winkeyer on this serial device; empty for none.
  std::string winkeyer;
  // The Winkeyer's sidetone and PTT timing; none keeps the device's own.
  std::optional<int> sidetoneHz;
  std::optional<int> pttLeadMs, pttTailMs;
  int wpm = 24;
  std::string rst = "599";  // {rst} while the sent-RST box is empty
  bool cutNumbers = false;
  Messages messages = defaultMessages();
  // Enter Sends Message: Enter that completes Call sends F5 and F2, Enter
  // that records the contact F3.
  bool esm = false;
  // [cluster]: the spots' source, the callsign to log in with (empty: the
  // station's) and the age in minutes at which a spot is dropped.
  std::optional<Endpoint> cluster;
  std::string clusterLogin;
  int clusterMaxAge = 30;
  // Why the settings file was not read; empty when it was, or is missing.
  // The links say it where they would show their state.
  std::string fileProblem;
};

// A CW report: readability 1 to 5, strength and tone 1 to 9.
bool validRst(std::string_view s);

// "7000" or "14000" for a frequency in a contest band, else empty.
std::string bandOf(long long hz);

// The frequency in a rigctld answer line to "f", in Hz; nothing for an error
// report ("RPRT -n"), a frequency beyond kMaxRigHz or anything else.
std::optional<long long> parseFrequency(std::string_view line);

// Status text of the rig link: the frequency, a warning outside the contest
// bands, or "no rig link".
std::string rigStatus(std::optional<long long> hz);

// The way CW goes out, and whether it gets there.
enum class KeyerPath { Cwdaemon, Rig, RigWithoutAddress };
enum class KeyerReach { Reached, NotReached, Refused };
// "CW 24 WPM", "CW 24 WPM via rig, rig not reached" and the like.
std::string keyerStatus(int wpm, KeyerPath path, KeyerReach reach);
// "CW 24 WPM, Winkeyer v31", or "not reached" without a revision.
std::string winkeyerStatus(int wpm, std::optional<int> revision);
// The settings window's try of the Winkeyer at `device`: "Winkeyer v31 at
// /dev/ttyUSB0 took E", or "not reached" without a revision.
std::string winkeyerTried(const std::string& device, std::optional<int> revision);
// Shown once a function key is pressed with no keyer set.
constexpr const char* kKeyingOff = "CW off: no keyer set, F9 opens the settings";

// What the boxes of the QSO window read when a message key is pressed.
struct Boxes {
  std::string ownCall;     // the final callsign of the station window
  std::string call;        // the worked callsign
  std::string sentRst;     // empty until typed
  std::string sentNumber;
  std::string sentSuffix;
};

// T for 0 and N for 9.
std::string cutNumbers(std::string_view digits);

// What cwdaemon keys as Morse: letters, digits, "/?.,=" and blanks. Its
// command characters ("+" and "-" change its speed for good, "~" and "^")
// and anything else are dropped; control characters, the escape that starts
// a request among them, become blanks.
std::string keyerText(std::string_view text);

// Replaces the names in braces of a message: {mycall}, {call}, {rst}, {nr}
// and {suffix}; false at any other name or an unclosed brace.
bool expand(std::string_view text, const Settings& s, const Boxes& b, std::string& out);

// The text function key 1 to 8 sends: only what keyerText keeps, blanks
// folded, letters in capitals; empty when there is nothing to send.
std::string message(int fkey, const Settings& s, const Boxes& b);

// A text in parts of at most `limit` bytes that together are the text. A part
// ends after a blank where one is within reach, so the word space is keyed
// between parts; a longer word is cut.
std::vector<std::string> keyerParts(std::string_view text, std::size_t limit);

// rigctld's commands, one line each (its text protocol). A text goes as
// send_morse commands of at most kRigMorseLimit characters: rigctld 4.5 cuts
// a longer argument and reads what is left as a command of its own.
constexpr std::size_t kRigMorseLimit = 250;
std::vector<std::string> rigMorseCommands(std::string_view text);
std::string rigSpeedCommand(int wpm);
std::string rigStopCommand();
// The number of a rigctld report line "RPRT n" (0 when done); nothing for
// any other line.
std::optional<int> parseReport(std::string_view line);

// cwdaemon's escape requests.
std::string speedRequest(int wpm);
std::string stopRequest();
// cwdaemon answers "h" and the tag once it has keyed the next text.
std::string replyRequest(const std::string& tag);

}  // namespace radio
