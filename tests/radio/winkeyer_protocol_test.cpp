// SPDX-License-Identifier: GPL-3.0-or-later
// The Winkeyer's bytes: the commands written, the bytes read, the text as
// its buffer takes it and the XOFF rule of the writing.
#include <gtest/gtest.h>

#include "radio/rules.h"
#include "radio/winkeyer.h"

using namespace radio::winkeyer;

namespace {

std::string hex(const Bytes& b) {
  std::string out;
  char t[4];
  for (unsigned char c : b) {
    std::snprintf(t, sizeof t, "%s%02X", out.empty() ? "" : " ", c);
    out += t;
  }
  return out;
}

}  // namespace

TEST(WinkeyerProtocol, CommandBytes) {
  const struct {
    Bytes bytes;
    const char* golden;
  } cases[] = {
      {hostOpen(), "00 02"},
      {hostClose(), "00 03"},
      {speed(24), "02 18"},
      {speed(2), "02 05"},     // below the device's slowest
      {speed(120), "02 63"},   // above its fastest
      {clearBuffer(), "0A"},
      {sidetone(800), "01 05"},
      {sidetone(600), "01 07"},  // 571 Hz is nearest
      {sidetone(4000), "01 01"},
      {sidetone(100), "01 0A"},
      {pttTiming(0, 0), "04 00 00"},
      {pttTiming(50, 120), "04 05 0C"},
      {pttTiming(9999, 5), "04 FA 01"},
      {potRange(), "05 0A 1F 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.bytes), c.golden);
}

TEST(WinkeyerProtocol, SetupSendsOnlyWhatTheOperatorChose) {
  EXPECT_EQ(hex(setupBytes({24, {}, {}, {}})), "02 18 05 0A 1F 00");
  EXPECT_EQ(hex(setupBytes({30, 700, {}, {}})), "02 1E 01 06 05 0A 1F 00");
  // PTT timing goes whole: the tail alone keeps a lead-in of 0.
  EXPECT_EQ(hex(setupBytes({20, {}, {}, 300})), "02 14 04 00 1E 05 0A 1F 00");
  EXPECT_EQ(hex(setupBytes({20, {}, 40, 80})), "02 14 04 04 08 05 0A 1F 00");
}

TEST(WinkeyerProtocol, BufferTextIsMorseOnlyAndNeverACommand) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"cq korvane q3aaa q3aaa test", "CQ KORVANE Q3AAA Q3AAA TEST"},
      {"  599   001\tQRP  ", "599 001 QRP"},
      {"R? 73 = BT /P ,.", "R? 73 = BT /P ,."},
      // Command bytes, the pointer and merge commands among them, and what it
      // keys as other prosigns the operator did not write.
      {"A\x0a" "B\x1b" "C\x02" "D\x16\x01" "E", "A B C D E"},
      {"<AR> +KN ( SK> \x7f", "AR KN SK"},
      {"\xc3\xa9t\xc3\xa9", "T"},
  };
  for (const auto& c : cases) {
    Bytes b = bufferText(c.in);
    EXPECT_EQ(b, c.out) << c.in;
    for (unsigned char ch : b) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.in;
  }
}

TEST(WinkeyerProtocol, BytesFromTheDeviceByGroup) {
  const struct {
    int byte;
    bool awaiting;
    Event event;
  } cases[] = {
      {0xC0, false, {Event::StatusByte, {false, false, false}, 0, 0}},
      {0xC1, false, {Event::StatusByte, {false, false, true}, 0, 0}},
      {0xC2, false, {Event::StatusByte, {false, true, false}, 0, 0}},
      {0xC4, false, {Event::StatusByte, {true, false, false}, 0, 0}},
      {0xDF, true, {Event::StatusByte, {true, true, true}, 0, 0}},  // wait and key down too
      {0x80, false, {Event::SpeedPot, {}, 10, 0}},
      {0x8E, false, {Event::SpeedPot, {}, 24, 0}},
      {0x9F, false, {Event::SpeedPot, {}, 41, 0}},
      {0xBF, false, {Event::SpeedPot, {}, 41, 0}},  // beyond the range we set
      {31, true, {Event::Revision, {}, 0, 31}},
      {23, true, {Event::Revision, {}, 0, 23}},
      {0x00, true, {Event::Garbage, {}, 0, 0}},
      {'K', false, {Event::Echo, {}, 0, 'K'}},
      {0x05, false, {Event::Garbage, {}, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode(static_cast<std::uint8_t>(c.byte), c.awaiting), c.event) << std::hex << c.byte;
}

TEST(WinkeyerProtocol, OutboxWritesInChunksAndHoldsUnderXoff) {
  Outbox box;
  std::string text(40, 'E');
  box.add(text);
  EXPECT_EQ(box.take(), std::string(kChunk, 'E'));
  box.status({true, false, true});
  EXPECT_EQ(box.take(), "") << "written under XOFF";
  box.status({true, false, false});
  EXPECT_EQ(box.take(), std::string(kChunk, 'E'));
  EXPECT_EQ(box.take(), std::string(40 - 2 * kChunk, 'E'));
  EXPECT_TRUE(box.empty());
  // The next text while the device still keys: the word space first.
  box.add("tu");
  EXPECT_EQ(box.take(), " TU");
  // Idle, it starts at once; two texts waiting get the space between them.
  box.status({});
  box.add("a");
  box.add("b");
  EXPECT_EQ(box.take(), "A B");
  box.add("nothing to key \x01");
  box.clear();
  EXPECT_EQ(box.take(), "");
  box.add("\x02\x03");
  EXPECT_TRUE(box.empty());
}

TEST(WinkeyerProtocol, StatusText) {
  EXPECT_EQ(radio::winkeyerStatus(24, 31), "CW 24 WPM, Winkeyer v31");
  EXPECT_EQ(radio::winkeyerStatus(24, std::nullopt), "CW 24 WPM, Winkeyer not reached");
  EXPECT_EQ(radio::winkeyerStatus(30, 23), "CW 30 WPM, Winkeyer v23");
}
