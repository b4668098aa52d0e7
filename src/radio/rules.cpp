// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/rules.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "toolkit/text.h"

namespace radio {

namespace {

// Turns typed text and rig answers into values, and settings into status texts, CW text and
// commands, with no state kept between calls. A function key's text runs through message():
// expand() fills in the names, keyerText() drops what cannot be keyed, and fold() evens out blanks
// and capitals. rigMorseCommands() applies the last two to its text as well and cuts the result
// with keyerParts(). Rig answers come in through parseFrequency() and parseReport(), which rely on
// wholeText() to take a number only when nothing follows it: "14a" is refused.
template <class Number>
bool wholeText(std::string_view s, Number& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Words separated by single blanks, letters in capitals: what cwdaemon keys.
std::string fold(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') ++i;
    if (i == start) break;
    if (!out.empty()) out += ' ';
    out.append(text.substr(start, i - start));
  }
  return tk::upperAscii(out);
}

}  // namespace

std::optional<Endpoint> parseEndpoint(std::string_view text, std::uint16_t defaultPort) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  // A colon with no port after it is refused, not read as the default port.
  if (s.isEmpty() || s.endsWith(QLatin1Char(':'))) return std::nullopt;
  QUrl url(QStringLiteral("tcp://") + s, QUrl::StrictMode);
  // QUrl does the splitting, so whatever a URL may hold beyond host and port must be ruled out:
  // "rig:4532/" fails for its path, "me@rig" for its user.
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
      url.hasFragment())
    return std::nullopt;
  int port = url.port(defaultPort);
  // Port 0 cannot be connected to. QUrl takes no port above 65535, so the cast below loses
  // nothing.
  if (port <= 0) return std::nullopt;
  return Endpoint{url.host().toStdString(), static_cast<std::uint16_t>(port)};
}

bool validRst(std::string_view s) {
  return s.size() == 3 && s[0] >= '1' && s[0] <= '5' && s[1] >= '1' && s[1] <= '9' && s[2] >= '1' && s[2] <= '9';
}

std::string bandOf(long long hz) {
  // Both edges belong to the band: 7300000 gives "7000", 7300001 an empty text.
  if (hz >= 7'000'000 && hz <= 7'300'000) return "7000";
  if (hz >= 14'000'000 && hz <= 14'350'000) return "14000";
  return {};
}

std::optional<long long> parseFrequency(std::string_view line) {
  std::string text = tk::trim(line);
  double hz = 0;
  // from_chars also reads "nan", which would pass both range checks, as each comparison with it is
  // false.
  if (!wholeText(text, hz) || !std::isfinite(hz) || hz <= 0 || hz > static_cast<double>(kMaxRigHz)) return std::nullopt;
  return std::llround(hz);
}

std::string rigStatus(std::optional<long long> hz) {
  if (!hz) return "no rig link";
  char text[96];
  // 14025000 gives "Rig 14025.00 kHz"; 10120000 gets the warning as well.
  std::snprintf(text, sizeof text, "Rig %.2f kHz%s", static_cast<double>(*hz) / 1000.0,
                bandOf(*hz).empty() ? ": outside the contest bands" : "");
  return text;
}

std::string keyerStatus(int wpm, KeyerPath path, KeyerReach reach) {
  std::string text = "CW " + std::to_string(wpm) + " WPM";
  switch (path) {
    case KeyerPath::Cwdaemon:
      // Refused reads as not reached here; only the rig path tells the two apart.
      return text + (reach == KeyerReach::Reached ? "" : ", cwdaemon not reached");
    case KeyerPath::RigWithoutAddress:
      return text + " via rig, no rig address set";
    case KeyerPath::Rig:
      break;
  }
  text += " via rig";
  if (reach == KeyerReach::NotReached) text += ", rig not reached";
  if (reach == KeyerReach::Refused) text += ", the rig keys no CW";
  return text;
}

std::string winkeyerStatus(int wpm, std::optional<int> revision) {
  std::string text = "CW " + std::to_string(wpm) + " WPM, Winkeyer ";
  return text + (revision ? "v" + std::to_string(*revision) : "not reached");
}

std::string winkeyerTried(const std::string& device, std::optional<int> revision) {
  if (!revision) return "Winkeyer not reached at " + device;
  return "Winkeyer v" + std::to_string(*revision) + " at " + device + " took E";
}

std::string cutNumbers(std::string_view digits) {
  std::string out(digits);
  for (char& c : out) {
    // "599" becomes "5NN" and "100" becomes "1TT".
    if (c == '0') c = 'T';
    if (c == '9') c = 'N';
  }
  return out;
}

Messages defaultMessages() {
  return {"CQ KORVANE {mycall} {mycall} TEST", "{rst} {nr} {suffix}", "TU", "{mycall}", "{call}", "", "", ""};
}

// Goes through the text once, so braces inside a filled-in value are not expanded again. On false,
// `out` keeps what was expanded before the bad name or brace.
bool expand(std::string_view text, const Settings& s, const Boxes& b, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '{') {
      out += text[i++];
      continue;
    }
    size_t close = text.find('}', i);
    if (close == std::string_view::npos) return false;
    std::string_view name = text.substr(i + 1, close - i - 1);
    if (name == "mycall") {
      out += b.ownCall;
    } else if (name == "call") {
      out += b.call;
    } else if (name == "rst") {
      // A box holding only blanks counts as empty and gives the RST of the settings.
      const std::string& rst = tk::trim(b.sentRst).empty() ? s.rst : b.sentRst;
      out += s.cutNumbers ? cutNumbers(rst) : rst;
    } else if (name == "nr") {
      out += s.cutNumbers ? cutNumbers(b.sentNumber) : b.sentNumber;
    } else if (name == "suffix") {
      out += b.sentSuffix;
    } else {
      return false;
    }
    i = close + 1;
  }
  return true;
}

std::string message(int fkey, const Settings& s, const Boxes& b) {
  if (fkey < 1 || fkey > static_cast<int>(s.messages.size())) return {};
  std::string text;
  expand(s.messages[static_cast<size_t>(fkey - 1)], s, b, text);
  // Filtered before folding, since dropped characters and empty names leave stray blanks. With cut
  // numbers, "{rst} {nr} {suffix}" for 599, 001 and no suffix ends as "5NN TT1".
  return fold(keyerText(text));
}

std::string keyerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, so that bytes of 0x80 and above are dropped and not taken for control characters.
    auto u = static_cast<unsigned char>(c);
    bool morse = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("/?.,=").find(c) != std::string_view::npos;
    if (u <= ' ')
      out += ' ';
    else if (morse)
      out += c;
  }
  return out;
}

std::vector<std::string> keyerParts(std::string_view text, std::size_t limit) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    std::size_t size = text.size();
    if (size > limit) {
      // With limit 5, "CQ TEST" has its last blank within reach at 2 and gives "CQ " and "TEST".
      // `limit` must be at least 1, or the text would never get shorter.
      std::size_t blank = text.substr(0, limit).rfind(' ');
      size = blank == std::string_view::npos ? limit : blank + 1;
    }
    parts.emplace_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return parts;
}

std::vector<std::string> rigMorseCommands(std::string_view text) {
  // Only Morse goes out: a line end or a backslash would be a command.
  std::vector<std::string> commands;
  // The limit counts the text alone, without the "b " and the line end. A text with nothing to key
  // gives no commands.
  for (const std::string& part : keyerParts(fold(keyerText(text)), kRigMorseLimit)) commands.push_back("b " + part + "\n");
  return commands;
}

std::string rigSpeedCommand(int wpm) { return "L KEYSPD " + std::to_string(std::clamp(wpm, kMinWpm, kMaxWpm)) + "\n"; }

std::string rigStopCommand() { return "\\stop_morse\n"; }

std::optional<int> parseReport(std::string_view line) {
  std::string text = tk::trim(line);
  int code = 0;
  // "RPRT -11" gives -11; a frequency line lacks the prefix and gives nothing.
  if (!text.starts_with("RPRT ") || !wholeText(std::string_view(text).substr(5), code)) return std::nullopt;
  return code;
}

// The literal is split because a hex escape takes in every hex digit after it: "\x1b2" would be
// one character.
std::string speedRequest(int wpm) { return "\x1b" "2" + std::to_string(wpm); }

std::string stopRequest() { return "\x1b" "4"; }

std::string replyRequest(const std::string& tag) { return "\x1b" "h" + tag; }

}  // namespace radio
