// SPDX-License-Identifier: GPL-3.0-or-later
#include "qso/exchange.h"
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks, character by character, the text lines in which radio contacts are logged: the helpers
// that derive single fields, the composing of a whole line, and the reading of a line back into
// fields. The table tests run one call per row against literal text, and a trace or message names
// the row that fails. Line tests start from one complete sample contact, change copies of it and
// pass it to the composer. Runs of blanks are built by count here, because the number of blanks is
// what the layout rules are about. The tests share only constants, so they can run in any order.
std::string B(std::size_t n) { return std::string(n, ' '); }

// Everything up to and including the blank before the sent suffix, for the
// usual contact: own Q3AAA, 2012-03-04 0612, sent 599 001.
const std::string P14 = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 ";
// The extra blank before 7000 makes this prefix as long as the 14000 one, 47 characters, so the
// sent suffix begins in column 48 on both bands.
const std::string P7 = "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 ";

// Builds the complete contact that the composer tests vary. The default sent suffix has three
// characters and so selects the aligned layout; passing an empty one selects the base layout,
// where the worked callsign follows after a single blank. The received side is fixed at 599 005
// XYZ.
qso::LineFields contact(const std::string& band, const std::string& call,
                        const std::string& sentSuffix = "QRP") {
  qso::LineFields f;
  f.band = band;
  f.date = "2012-03-04";
  f.time = "0612";
  f.ownCall = "Q3AAA";
  f.sentRst = "599";
  f.sentNumber = "001";
  f.sentSuffix = sentSuffix;
  f.call = call;
  f.rxRst = "599";
  f.rxNumber = "005";
  f.rxSuffix = "XYZ";
  return f;
}

// ---------------------------------------------------------------- SuffixOf

TEST(SuffixOf, Table) {
  struct Case {
    std::string call, suffix;
  };
  // The rows fit this rule: take the rightmost digit that has a non-digit after it, then cut
  // behind the last occurrence of that same digit, not counting one in the final place. Q1BCD/12
  // finds the 1 of Q1, but a later 1 stands before the 2, so only 2 is left. In Q1BCD/21 the later
  // 1 is the final character, so the cut stays behind Q1. Without such a digit, as in Q11 or Q/12,
  // the whole text comes back. The position named in the comment further down counts from the end
  // of the callsign, starting at 0.
  const std::vector<Case> cases = {
      {"Q1BCD", "BCD"},
      {"Q1BCDE", "BCDE"},
      {"Q12BC", "BC"},
      {"Q1B2CD", "CD"},
      {"QQ/Q1BCD", "BCD"},
      {"Q1BCD/P", "BCD/P"},
      {"Q1BCD/QRP", "BCD/QRP"},
      {"Q1BCD/1", "BCD/1"},
      {"Q1BCD/21", "BCD/21"},
      {"Q1BCD/22", "BCD/22"},
      {"Q1BCD/11", "1"},
      {"Q1BCD/12", "2"},
      {"Q11", "Q11"},
      {"Q1", "Q1"},
      {"QRP", "QRP"},
      {"B", "B"},
      {"7", "7"},
      {"", ""},
      {"Q1BCD ", "BCD "},
      {" Q1BCD", "BCD"},
      {"q1bcd", "bcd"},
      // The cut goes to the first occurrence of the digit found, which is
      // position 1 here although the scan found the 2 of Q2.
      {"Q2BCD/21", "1"},
      {"Q2BCD/32", "BCD/32"},
      {"1AB", "AB"},
      {"AB1", "AB1"},
      {"12", "12"},
      {"Q/12", "Q/12"},
      // Cyrillic bytes and the numero sign are no digits.
      {"\xD1\x31\xC0\xC1", "\xC0\xC1"},
      {"Q1\xB9\xC0", "\xB9\xC0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("callsign '" + c.call + "'");
    EXPECT_EQ(qso::SuffixOf(c.call), c.suffix);
  }
}

// ------------------------------------------------------ band, tour, clock

TEST(BandToken, Table) {
  struct Case {
    std::string item, token;
  };
  // The token is made by dropping the last three characters, not by dividing a number. That is why
  // 7000 with a trailing blank gives 70: the blank uses up one of the three. The one-character and
  // empty items come back unchanged.
  const std::vector<Case> cases = {
      {"7000", "7"}, {"14000", "14"}, {"70000", "70"}, {"7000 ", "70"}, {"3", "3"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("item '" + c.item + "'");
    EXPECT_EQ(qso::bandToken(c.item), c.token);
  }
}

TEST(TourLabel, Bounds) {
  struct Case {
    int v;
    std::string label;
  };
  // Both ends of a tour belong to it: 600 and 629 are Tur1, 630 is already Tur2. The last tour
  // also takes in 800, while 801 has no label. The negative row shows that the sign is not
  // dropped, since 615 would have been Tur1.
  const std::vector<Case> cases = {
      {559, ""},      {600, "Tur1"}, {615, "Tur1"}, {629, "Tur1"}, {630, "Tur2"},
      {659, "Tur2"},  {700, "Tur3"}, {729, "Tur3"}, {730, "Tur4"}, {759, "Tur4"},
      {800, "Tur4"},  {801, ""},     {0, ""},       {-615, ""},    {1230, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(qso::tourLabel(c.v), c.label);
  }
}

TEST(TourLabel, GapBetweenSecondAndThirdTourIsEmpty) {
  // Walks through each value between the last of Tur2 and the first of Tur3, so a range check
  // widened on either side fails here at the exact value.
  for (int v = 660; v <= 699; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(qso::tourLabel(v), "");
  }
}

TEST(UtText, Table) {
  struct Case {
    int hour, minute, offset;
    std::string ut;
  };
  // The offset is subtracted from the hour and the minutes pass through unchanged: 22:15 with
  // offset -3 gives 25, less 24 is 01, hence 0115. An hour of exactly 24 has to wrap as well, as
  // 21:00 with -3 shows. In the last rows 1 + 50 = 51 becomes 27 after the single correction, and
  // 1 - 30 = -29 becomes -5, whose sign takes up the place of the leading zero.
  const std::vector<Case> cases = {
      {10, 5, 4, "0605"},
      {3, 7, 4, "2307"},
      {22, 15, -3, "0115"},
      {14, 7, 4, "1007"},
      {14, 7, 0, "1407"},
      {0, 0, 0, "0000"},
      {12, 34, 0, "1234"},
      // Midnight crossings both ways.
      {4, 0, 4, "0000"},
      {2, 30, 4, "2230"},
      {0, 9, 1, "2309"},
      {23, 59, -1, "0059"},
      {21, 0, -3, "0000"},
      {19, 45, -4, "2345"},
      // Only one adjustment by 24 hours is made.
      {1, 5, -30, "0705"},
      {1, 5, -50, "2705"},
      {1, 5, 30, "-505"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " offset " +
                 std::to_string(c.offset));
    EXPECT_EQ(qso::utText(c.hour, c.minute, c.offset), c.ut);
  }
}

// ------------------------------------------------------------ numbers

TEST(CompleteReceivedNumber, Table) {
  struct Case {
    std::string in, out;
  };
  // Zeros are added on the left up to three characters, whether or not the text is a number, so ab
  // becomes 0ab. Longer text is not shortened. Empty input stays empty and does not turn into 000,
  // which keeps a number that was not received apart from a received 0.
  const std::vector<Case> cases = {
      {"7", "007"},     {"0", "000"}, {"42", "042"}, {"123", "123"},
      {"1234", "1234"}, {"ab", "0ab"}, {"x", "00x"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.in + "'");
    EXPECT_EQ(qso::completeReceivedNumber(c.in), c.out);
  }
}

TEST(SentNumber, Table) {
  struct Case {
    int counter;
    std::string text;
  };
  // Three digits are a minimum width, not a limit: from 1000 on the text grows, and everything
  // after it in a composed line moves to the right.
  const std::vector<Case> cases = {
      {1, "001"},   {9, "009"},   {10, "010"},   {42, "042"},    {99, "099"},
      {100, "100"}, {999, "999"}, {1000, "1000"}, {1001, "1001"}, {12345, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(qso::sentNumber(c.counter), c.text);
  }
}

// ------------------------------------------------------------ composer

TEST(ComposeLine, ExampleLines) {
  struct Case {
    std::string band, call, suffix, line;
  };
  // The two rows with an empty sent suffix differ in more than the band. On 14000 the received RST
  // and number are four blanks apart, on 7000 only one. With a sent suffix of QRP both bands use
  // one blank there.
  const std::vector<Case> cases = {
      {"14000", "Q1BC", "QRP",
       "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BC          599 005 XYZ"},
      {"14000", "Q1BCD", "QRP",
       "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ"},
      {"14000", "Q1BCDE", "QRP",
       "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCDE        599 005 XYZ"},
      {"7000", "Q1BC", "QRP",
       "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BC          599 005 XYZ"},
      {"7000", "Q1BCD", "QRP",
       "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ"},
      {"7000", "Q1BCDE", "QRP",
       "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCDE        599 005 XYZ"},
      {"14000", "Q1BCD", "",
       "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599    005 XYZ"},
      {"7000", "Q1BCD", "",
       "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599 005 XYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band + " '" + c.call + "' suffix '" + c.suffix + "'");
    EXPECT_EQ(qso::composeLine(contact(c.band, c.call, c.suffix)), c.line);
  }
}

TEST(ComposeLine, ExampleLinesColumns) {
  // L = 5: worked callsign from column 55, received RST from column 69.
  for (const std::string band : {"14000", "7000"}) {
    for (const std::string call : {"Q1BC", "Q1BCD", "Q1BCDE"}) {
      SCOPED_TRACE(band + " " + call);
      const std::string line = qso::composeLine(contact(band, call));
      // Offsets into the string count from 0, so 54 is column 55. The callsigns of four, five and
      // six characters all have to start there.
      EXPECT_EQ(line.substr(54, call.size()), call);
      // Taking everything from column 69 to the end also proves that nothing follows the received
      // suffix.
      EXPECT_EQ(line.substr(68), "599 005 XYZ");
    }
  }
}

// One row of a composer table. The name goes into the failure trace, since two lines that differ
// by a single blank are hard to tell apart in the output.
struct LineCase {
  const char* name;
  qso::LineFields fields;
  std::string line;
};

// Works on its own copy and returns it, so calls can be nested around contact() inside a table row
// without one row affecting another.
qso::LineFields withRx(qso::LineFields f, const std::string& rst, const std::string& nr,
                       const std::string& suffix) {
  f.rxRst = rst;
  f.rxNumber = nr;
  f.rxSuffix = suffix;
  return f;
}

// Replaces the two fields in front of the sent number. A longer own callsign or an empty RST moves
// the rest of the line, so these rows test that the gaps are relative and not fixed columns.
qso::LineFields withOwn(qso::LineFields f, const std::string& own, const std::string& sentRst) {
  f.ownCall = own;
  f.sentRst = sentRst;
  return f;
}

// The aligned result for Q1BCD, shared by the rows whose input differs in blanks or letter case
// but must still give this very line.
const std::string kGolden14 =
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
const std::string kGolden7 =
    "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
// The base layout for the same contact: one blank before the callsign and, on this band, four
// between the received RST and number.
const std::string kBase14 =
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599    005 XYZ";
const std::string kBase7 =
    "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599 005 XYZ";

TEST(ComposeLine, Cases) {
  // A sent suffix of one to five characters is filled with blanks to seven places; an empty or
  // longer one is followed by one blank. A worked callsign of three to nine characters puts the
  // received RST 14 columns after its start: Q1B gets 11 blanks, Q1BCDEFGH gets 5. Shorter and
  // longer ones simply get 5. The call Q also occurs in the own callsign and in QRP, so its row
  // fails if the search for the callsign starts too early. The split literal after \xE0 keeps the
  // letters b and c from being read as more hex digits.
  const std::vector<LineCase> cases = {
      // Sent suffix lengths.
      {"suffix k=1", contact("14000", "Q1BCD", "A"),
       P14 + "A" + B(6) + "Q1BCD" + B(9) + "599 005 XYZ"},
      {"suffix k=5", contact("14000", "Q1BCD", "ABCDE"),
       P14 + "ABCDE" + B(2) + "Q1BCD" + B(9) + "599 005 XYZ"},
      {"suffix k=6, 14000", contact("14000", "Q1BCD", "ABCDEF"),
       P14 + "ABCDEF Q1BCD" + B(9) + "599" + B(4) + "005 XYZ"},
      {"suffix k=6, 7000", contact("7000", "Q1BCD", "ABCDEF"),
       P7 + "ABCDEF Q1BCD" + B(9) + "599 005 XYZ"},
      {"suffix k=8, 14000", contact("14000", "Q1BCD", "ABCDEFGH"),
       P14 + "ABCDEFGH Q1BCD" + B(9) + "599" + B(4) + "005 XYZ"},
      {"suffix k=8, 7000", contact("7000", "Q1BCD", "ABCDEFGH"),
       P7 + "ABCDEFGH Q1BCD" + B(9) + "599 005 XYZ"},
      {"suffix of blanks counts its length", contact("14000", "Q1BCD", "  "),
       P14 + B(7) + "Q1BCD" + B(9) + "599 005 XYZ"},

      // Worked callsign lengths.
      {"call n=1", contact("14000", "Q"), P14 + "QRP" + B(4) + "Q" + B(5) + "599 005 XYZ"},
      {"call n=2", contact("14000", "Q1"), P14 + "QRP" + B(4) + "Q1" + B(5) + "599 005 XYZ"},
      {"call n=3", contact("14000", "Q1B"), P14 + "QRP" + B(4) + "Q1B" + B(11) + "599 005 XYZ"},
      {"call n=9", contact("14000", "Q1BCDEFGH"),
       P14 + "QRP" + B(4) + "Q1BCDEFGH" + B(5) + "599 005 XYZ"},
      {"call n=10", contact("14000", "Q1BCDEFGHI"),
       P14 + "QRP" + B(4) + "Q1BCDEFGHI" + B(5) + "599 005 XYZ"},
      {"call n=10, 14000 base", contact("14000", "Q1BCDEFGHI", ""),
       P14 + " Q1BCDEFGHI" + B(5) + "599" + B(4) + "005 XYZ"},
      {"call n=2, 7000 base", contact("7000", "Q1", ""),
       P7 + " Q1" + B(5) + "599 005 XYZ"},

      // A trailing blank counts in n; where it stands in the line the
      // received RST keeps its column.
      {"trailing blank, aligned 14000", contact("14000", "Q1BCD "), kGolden14},
      {"trailing blank, aligned 7000", contact("7000", "Q1BCD "), kGolden7},
      {"trailing blank, 7000 base", contact("7000", "Q1BCD ", ""), kBase7},
      {"trailing blank, 14000 base", contact("14000", "Q1BCD ", ""),
       P14 + " Q1BCD" + B(8) + "599" + B(4) + "005 XYZ"},
      {"leading blank, aligned", contact("14000", " Q1BCD"),
       P14 + "QRP" + B(5) + "Q1BCD" + B(8) + "599 005 XYZ"},
      {"leading blank, 14000 base", contact("14000", " q1bcd", ""),
       P14 + " Q1BCD" + B(8) + "599" + B(4) + "005 XYZ"},
      // Two outer blanks cannot be found in the trimmed base line: the line
      // stays as composed.
      {"two leading blanks, 14000 base", contact("14000", "  Q1BCD", ""),
       P14 + " Q1BCD" + B(4) + "599" + B(4) + "005 XYZ"},

      // Own callsign worked: the own field is not touched.
      {"own call, aligned", contact("14000", "Q3AAA"),
       P14 + "QRP" + B(4) + "Q3AAA" + B(9) + "599 005 XYZ"},
      {"own call, 14000 base", contact("14000", "Q3AAA", ""),
       P14 + " Q3AAA" + B(9) + "599" + B(4) + "005 XYZ"},
      {"own call, 7000 base", contact("7000", "Q3AAA", ""),
       P7 + " Q3AAA" + B(9) + "599 005 XYZ"},

      // Received fields with outer blanks stay only in the 7000 base line,
      // the last blank too.
      {"rx blanks, aligned 14000", withRx(contact("14000", "Q1BCD"), " 599 ", " 005 ", " XYZ "),
       kGolden14},
      {"rx blanks, aligned 7000", withRx(contact("7000", "Q1BCD"), " 599 ", " 005 ", " XYZ "),
       kGolden7},
      {"rx blanks, 14000 base", withRx(contact("14000", "Q1BCD", ""), " 599 ", " 005 ", " XYZ "),
       kBase14},
      {"rx blanks, 7000 base", withRx(contact("7000", "Q1BCD", ""), " 599 ", " 005 ", " XYZ "),
       P7 + " Q1BCD" + B(10) + "599" + B(3) + "005" + B(3) + "XYZ "},
      {"rx leading blanks, 7000 base", withRx(contact("7000", "Q1BCD", ""), " 599", "005", "\tXYZ"),
       P7 + " Q1BCD" + B(10) + "599 005 \tXYZ"},
      {"empty rx fields", withRx(contact("14000", "Q1BCD"), "", "", ""),
       P14 + "QRP" + B(4) + "Q1BCD" + B(11)},

      // Nothing of the received exchange is cut: only the line's end grows.
      {"rx suffix 10, aligned", withRx(contact("14000", "Q1BCD"), "599", "005", "ABCDEFGHIJ"),
       P14 + "QRP" + B(4) + "Q1BCD" + B(9) + "599 005 ABCDEFGHIJ"},
      {"rx suffix 10, 7000 aligned", withRx(contact("7000", "Q1BCD"), "599", "005", "ABCDEFGHIJ"),
       P7 + "QRP" + B(4) + "Q1BCD" + B(9) + "599 005 ABCDEFGHIJ"},
      {"rx suffix 10, 14000 base", withRx(contact("14000", "Q1BCD", ""), "599", "005", "ABCDEFGHIJ"),
       P14 + " Q1BCD" + B(9) + "599" + B(4) + "005 ABCDEFGHIJ"},
      {"rx suffix 10, 7000 base", withRx(contact("7000", "Q1BCD", ""), "599", "005", "ABCDEFGHIJ"),
       P7 + " Q1BCD" + B(9) + "599 005 ABCDEFGHIJ"},
      // After Q1BCD/QRP the sent suffix BCD/QRP makes a base line; a
      // received /QRP suffix is logged as received.
      {"rx /QRP, 14000 base", withRx(contact("14000", "Q2XYZ/QRP", "BCD/QRP"), "599", "002", "XYZ/QRP"),
       P14 + "BCD/QRP Q2XYZ/QRP" + B(5) + "599" + B(4) + "002 XYZ/QRP"},
      {"rx /QRP, 7000 base", withRx(contact("7000", "Q2XYZ/QRP", "BCD/QRP"), "599", "002", "XYZ/QRP"),
       P7 + "BCD/QRP Q2XYZ/QRP" + B(5) + "599 002 XYZ/QRP"},
      {"rx /QRP, aligned", withRx(contact("14000", "Q2XYZ/QRP"), "599", "002", "XYZ/QRP"),
       P14 + "QRP" + B(4) + "Q2XYZ/QRP" + B(5) + "599 002 XYZ/QRP"},

      // Empty worked callsign: the blank after the sent suffix is repeated.
      {"empty call, aligned", contact("14000", ""), P14 + "QRP" + B(9) + "599 005 XYZ"},
      {"empty call, 14000 base", contact("14000", "", ""),
       P14 + B(6) + "599" + B(4) + "005 XYZ"},
      {"empty call, 7000 base", contact("7000", "", ""), P7 + B(6) + "599 005 XYZ"},
      {"empty call, tail over 20", withRx(contact("14000", ""), "599", "005", "ABCDE"),
       P14 + "QRP" + B(9) + "599 005 ABCDE"},

      // Upper case of a to z only.
      {"lower case, aligned", contact("14000", "q1bcd"), kGolden14},
      {"lower case, 14000 base", contact("14000", "q1bcd", ""), kBase14},
      {"lower case, 7000", contact("7000", "q1bCd"), kGolden7},
      {"cyrillic kept", contact("14000", "q1\xE0" "bc"),
       P14 + "QRP" + B(4) + "Q1\xE0" "BC" + B(9) + "599 005 XYZ"},

      // Empty sent RST: five blanks between own callsign and sent number.
      {"empty sent RST", withOwn(contact("14000", "Q1BCD"), "Q3AAA", ""),
       "QSO: 14000 CW 2012-03-04 0612 Q3AAA     001 QRP    Q1BCD         599 005 XYZ"},
      {"longer own call", withOwn(contact("7000", "Q1BCD"), "QQ3ABCD", "579"),
       "QSO:  7000 CW 2012-03-04 0612 QQ3ABCD    579 001 QRP    Q1BCD         599 005 XYZ"},
  };
  // Blanks around the callsign still count in its length. For a trailing blank in the 14000 base
  // layout, Q1BCD is written trimmed with four blanks after it; the six-character call is then
  // found by matching one of those blanks, and four more are added, which makes eight. With two
  // leading blanks the line holds only one before the callsign, nothing is found, and the four
  // blanks stay as they are.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qso::composeLine(c.fields), c.line);
  }
}

TEST(ComposeLine, SentNumberFromCounter) {
  // A four-digit number moves the callsign from column 55 to 56, but the gaps on both sides of it
  // keep their width. Alignment therefore depends on the length of the sent number.
  auto f = contact("14000", "Q1BCD");
  f.sentNumber = qso::sentNumber(1000);
  EXPECT_EQ(qso::composeLine(f),
            "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 1000 QRP    Q1BCD         599 005 XYZ");
}

// Column rules for any own callsign length L, sent suffix length k and
// worked callsign length n (three-character RSTs and numbers).
TEST(ComposeLine, ColumnLayout) {
  // Each shorter callsign is a prefix of this one, so the loop changes only the length n, from 1
  // to 10, which reaches past both ends of the padded range 3 to 9.
  const std::string calls = "Q1BCDEFGHI";
  const std::string suffixes = "ABCDEFGH";
  for (const std::string own : {"Q3A", "Q3AAA", "QQ3ABCDE"}) {
    const std::size_t L = own.size();
    for (const std::string band : {"14000", "7000"}) {
      // Starting at 0 and ending at 8 covers the base layout on both sides of the aligned range.
      for (std::size_t k = 0; k <= suffixes.size(); ++k) {
        for (std::size_t n = 1; n <= calls.size(); ++n) {
          auto f = contact(band, calls.substr(0, n), suffixes.substr(0, k));
          f.ownCall = own;
          // Differs from the sent 599, so a check that lands on the wrong report cannot pass by
          // accident.
          f.rxRst = "5NN";
          const std::string call = f.call;
          SCOPED_TRACE(band + " own '" + own + "' suffix '" + f.sentSuffix + "' call '" + call +
                       "'");
          const bool aligned = k >= 1 && k <= 5;
          // Columns count from 1. With L = 5 the aligned callsign starts in column 55 whatever k
          // is. In the base layout it directly follows suffix and blank: for k = 0 that is column
          // 49, for k = 6 column 55.
          const std::size_t callCol = aligned ? 50 + L : 44 + L + k;
          // A callsign of 3 to 9 characters has a field of 14 places, so n = 5 leaves 9 blanks.
          // Outside that range exactly 5 blanks follow, which gives n + 5.
          const std::size_t rstCol = callCol + (n >= 3 && n <= 9 ? 14 : n + 5);
          // Three places for the RST plus one blank make 4; the base layout on 14000 has four
          // blanks and so 7.
          const std::size_t nrCol = rstCol + (aligned || band == "7000" ? 4 : 7);

          const std::string line = qso::composeLine(f);
          // The closing 005 XYZ has seven characters, so the line must reach column nrCol + 6.
          // This has to be an ASSERT: substr throws when its start lies beyond the end, and a line
          // that is too short would break off the test with an exception instead of a readable
          // failure.
          ASSERT_GE(line.size(), nrCol + 6);
          // The fixed text takes up 42 + L characters up to the blank before the suffix, and the
          // suffix adds k. For L = 5 and k = 3 that is 50 characters.
          EXPECT_EQ(line.substr(0, 43 + L + k - 1), (band == "7000" ? "QSO:  7000" : "QSO: 14000") +
                                                        std::string(" CW 2012-03-04 0612 ") + own +
                                                        "    599 001 " + f.sentSuffix);
          // The gap up to the callsign is 7 - k blanks in the aligned layout and one in the base
          // layout. The checks from here on cover the rest of the line piece by piece, leaving no
          // column unchecked.
          EXPECT_EQ(line.substr(43 + L + k - 1, callCol - (43 + L + k)), B(callCol - (43 + L + k)));
          EXPECT_EQ(line.substr(callCol - 1, n), call);
          EXPECT_EQ(line.substr(callCol - 1 + n, rstCol - callCol - n), B(rstCol - callCol - n));
          EXPECT_EQ(line.substr(rstCol - 1, 3), "5NN");
          EXPECT_EQ(line.substr(rstCol + 2, nrCol - rstCol - 3), B(nrCol - rstCol - 3));
          // Read to the end of the line, so trailing blanks would fail as well.
          EXPECT_EQ(line.substr(nrCol - 1), "005 XYZ");
        }
      }
    }
  }
}

TEST(ComposeBase, StepOneLines) {
  // Puts blanks around all three received fields, to show which layout trims them and which writes
  // them as entered.
  auto blanksRx = [](qso::LineFields f) { return withRx(f, " 599 ", " 005 ", " XYZ "); };
  // Before the callsign is padded, each layout has four blanks after it, whatever its length.
  // Trimming depends on the layout: the aligned one trims the received fields but keeps the
  // callsign's blanks, the 14000 base trims both, and the 7000 base trims neither. The 3500 row
  // shows that another band gets the wide 14000 gap and no filling before the band text, so only
  // 7000 is treated specially.
  const std::vector<LineCase> cases = {
      {"aligned, four blanks after QRP", contact("14000", "Q1BC"),
       P14 + "QRP" + B(4) + "Q1BC" + B(4) + "599 005 XYZ"},
      {"aligned k=1, 7000", contact("7000", "Q1BCD", "A"),
       P7 + "A" + B(6) + "Q1BCD" + B(4) + "599 005 XYZ"},
      {"aligned keeps call blanks, trims rx", blanksRx(contact("14000", "q1bcd ")),
       P14 + "QRP" + B(4) + "Q1BCD " + B(4) + "599 005 XYZ"},
      {"14000 base trims call and rx", blanksRx(contact("14000", " q1bcd ", "")),
       P14 + " Q1BCD" + B(4) + "599" + B(4) + "005 XYZ"},
      {"7000 base keeps everything", blanksRx(contact("7000", "q1bcd ", "")),
       P7 + " Q1BCD " + B(4) + " 599 " + " " + " 005 " + " " + " XYZ "},
      {"base k=7", contact("14000", "Q1BCD", "ABCDEFG"),
       P14 + "ABCDEFG Q1BCD" + B(4) + "599" + B(4) + "005 XYZ"},
      {"no cut in step one", withRx(contact("14000", "Q1BCD"), "599", "005", "ABCDEFGHIJ"),
       P14 + "QRP" + B(4) + "Q1BCD" + B(4) + "599 005 ABCDEFGHIJ"},
      {"other band text", contact("3500", "Q1BCD", ""),
       "QSO: 3500 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD" + B(4) + "599" + B(4) + "005 XYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qso::composeBase(c.fields), c.line);
  }
}

TEST(SpliceCall, Table) {
  struct Case {
    const char* name;
    std::string line, call;
    // Start of the search, counted from 1; an occurrence that begins before it is ignored.
    std::size_t s;
    std::string out;
  };
  // Adding a length to this value would wrap around to a small number, so the row that uses it
  // catches a bounds check done by addition.
  const std::size_t huge = std::numeric_limits<std::size_t>::max();
  // The results fit two additions behind the callsign found: blanks up to nine places if it has
  // three to nine characters, then a repeat of the character that follows it. Q1BCD before a blank
  // gains 4 + 1, so one blank becomes six. At the end of the line there is nothing to repeat, and
  // only four are added. C is too short for padding and gains just the repeat. An empty callsign
  // matches at s itself, so the character there is doubled. If nothing is found, the line comes
  // back unchanged.
  const std::vector<Case> cases = {
      {"pads after the call", "X Q1BCD 599", "Q1BCD", 2, "X Q1BCD" + B(6) + "599"},
      {"occurrence before s skipped", "Q1BCD Q1BCD 599", "Q1BCD", 7,
       "Q1BCD Q1BCD" + B(6) + "599"},
      {"first occurrence from s", "Q1BCD Q1BCD 599", "Q1BCD", 1, "Q1BCD" + B(6) + "Q1BCD 599"},
      {"all after the call kept", "A C 123456789012345678901234", "C", 2,
       "A C  123456789012345678901234"},
      {"empty call repeats the char at s", "AB CD", "", 3, "AB  CD"},
      {"call at end of line", "ABC Q1BCD", "Q1BCD", 4, "ABC Q1BCD" + B(4)},
      {"not found", "ABC DEF", "XYZ", 1, "ABC DEF"},
      {"found only before s", "Q1BCD 599", "Q1BCD", 2, "Q1BCD 599"},
      {"call longer than line", "AB", "ABCDEFG", 1, "AB"},
      {"s of 0 is read as 1", "Q1BCD 599", "Q1BCD", 0, "Q1BCD" + B(6) + "599"},
      {"empty call just past the end", "AB", "", 3, "AB"},
      {"s far past the end", "AB", "", 10, "AB"},
      {"s at size_t max", "AB", "B", huge, "AB"},
      {"empty line", "", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qso::spliceCall(c.line, c.call, c.s), c.out);
  }
}

// The own callsign is passed in and anchors the reading: it is matched regardless of letter case,
// and exactly four blanks must follow before the RST, so a line with three is refused. The number
// needs at least three digits, which rejects 01 and 00l but accepts 1000. A run of twenty digits
// would not fit into a long long; it is read as the cap of 1,000,000,000,000 instead of failing or
// wrapping around. QSO: itself must be in capitals.
TEST(ReadSent, TheSentNumberIsReadByTheLayoutWhateverFieldIsEmpty) {
  struct Case {
    const char* line;
    long long number;  // -1: cannot be read
    const char* call;
  } cases[] = {
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ", 1, "Q1BCD"},
      {"QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 1000 BCD    Q1BC          599 012 ABC", 1000, "Q1BC"},
      // Empty sent RST: five blanks, then the number; not the suffix.
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA     024 BCD    Q1BC          599 005 XYZ", 24, "Q1BC"},
      // Empty received RST, empty sent suffix, both.
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 006 QRP    R2DEFG         005 XYZ", 6, "R2DEFG"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599    005 XYZ", 1, "Q1BCD"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA     007  Q1BCD             005 XYZ", 7, "Q1BCD"},
      // A station worked that is the operator's own: the first stands for the own side.
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 QRP    Q3AAA         599 005 XYZ", 3, "Q3AAA"},
      {"qso: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW 2012-03-04 0612 q3aaa    599 002 QRP    Q1BCD         599 005 XYZ", 2, "Q1BCD"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 99999999999999999999 QRP    Q1BCD", 1'000'000'000'000, "Q1BCD"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 00l QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599  QRP    Q1BCD         599 005 XYZ", -1, ""},
      // A sent RST pasted with a blank: its second half is no number.
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    5 9 003 QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 01 QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAB    599 001 QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA   599 001 QRP    Q1BCD         599 005 XYZ", -1, ""},
      {"QSO: 14000 CW Q1BC edited", -1, ""},
  };
  for (const Case& c : cases) {
    std::optional<qso::SentPart> got = qso::readSent(c.line, "Q3AAA");
    // The expected number also says whether a result is due at all: every row with -1 must return
    // nothing. Stopping here on a mismatch keeps the lines below from reading an empty optional.
    ASSERT_EQ(got.has_value(), c.number >= 0) << c.line;
    if (!got) continue;
    EXPECT_EQ(got->number, c.number) << c.line;
    EXPECT_EQ(got->call, c.call) << c.line;
  }
  // A log carried on by its folder's name, whose lines hold the callsign in capitals.
  std::optional<qso::SentPart> untitled = qso::readSent(
      tk::fromUtf8("QSO: 14000 CW 2012-03-04 0612 БЕЗ НАЗВАНИЯ    599 002 QRP    Q1BCD         599 005 XYZ"),
      tk::fromUtf8("Без названия"));
  // The own name here contains a blank and Cyrillic letters in different case. The reader
  // therefore has to match it as a whole and fold more than a to z, unlike the composer, which
  // capitalizes only those.
  ASSERT_TRUE(untitled.has_value());
  EXPECT_EQ(untitled->number, 2);
}

// Unlike readSent, this call gets no own callsign and must find it in the line. Both layouts are
// read, a missing received suffix gives an empty field, and a carriage return at the end does not
// become part of the suffix. A colon in the time, text before QSO:, a letter in the number or a
// line that ends after the sent suffix makes it return nothing.
TEST(ParseLine, ComposedLinesReadBackAndEditedOnesDoNot) {
  struct Case {
    const char* line;
    bool parses;
    // Rows that must not parse leave these out, and the language then sets them to null pointers.
    const char *sentNumber, *sentSuffix, *call, *rxNumber, *rxSuffix;
  } cases[] = {
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ", true, "001", "QRP",
       "Q1BCD", "005", "XYZ"},
      {"QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 1000 BCD    Q1BC          599 012 ABC", true, "1000", "BCD",
       "Q1BC", "012", "ABC"},
      // Empty sent suffix (base line), then an empty received suffix.
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599    005 XYZ", true, "001", "", "Q1BCD",
       "005", "XYZ"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 QRP    Q1BCD         599 005", true, "002", "QRP", "Q1BCD",
       "005", ""},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 QRP    Q1BCD         599 005 XYZ\r", true, "002", "QRP",
       "Q1BCD", "005", "XYZ"},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 00l QRP    Q1BCD         599 005 XYZ", false},
      {"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP", false},
      {"QSO: 14000 CW 2012-03-04 06:12 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ", false},
      {"X-QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ", false},
      {"SOAPBOX:  5 W, wire antenna", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::optional<qso::LoggedContact> got = qso::parseLine(c.line);
    ASSERT_EQ(got.has_value(), c.parses) << c.line;
    // Besides guarding the empty optional, this skips the rows whose expected texts are null,
    // which must not be compared with a string.
    if (!got) continue;
    EXPECT_EQ(got->sentNumber, c.sentNumber) << c.line;
    EXPECT_EQ(got->sentSuffix, c.sentSuffix) << c.line;
    EXPECT_EQ(got->call, c.call) << c.line;
    EXPECT_EQ(got->rxNumber, c.rxNumber) << c.line;
    EXPECT_EQ(got->rxSuffix, c.rxSuffix) << c.line;
    // All rows that parse carry the same own callsign, so it is written here instead of in the
    // table.
    EXPECT_EQ(got->ownCall, "Q3AAA");
  }
}

}  // namespace
