// SPDX-License-Identifier: GPL-3.0-or-later
// The ADIF export: golden bytes of the worked example, a table of reports,
// and a reader that takes every field back by its length prefix.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <sstream>

#include "adif/adif.h"
#include "adif/export_file.h"
#include "harness.h"
#include "qso/exchange.h"

using namespace testing_support;

namespace {

const adif::Header kHeader{"1.95", "20120304 061230", "Q3AAA.cbr"};

// The six lines of the worked example and the base line of an empty sent suffix.
const std::vector<std::string> kExampleLines = {
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BC          599 005 XYZ",
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ",
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCDE        599 005 XYZ",
    "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BC          599 005 XYZ",
    "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ",
    "QSO:  7000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCDE        599 005 XYZ",
    "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001  Q1BCD         599    005 XYZ",
};

std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
  std::string r = kExampleHeader;
  for (const std::string& l : lines) r += separator + l;
  return r;
}

std::string cr(const std::vector<std::string>& lines) { return joined(lines, "\r"); }

using Record = std::map<std::string, std::string>;

struct Adif {
  std::string preamble;
  Record header;
  std::vector<Record> records;
};

// Reads ADIF as a logbook program does, and checks on the way what such a
// reader relies on: every value exactly as long as its prefix says, only
// blanks and line ends between fields, printable ASCII throughout.
Adif readAdif(const std::string& text) {
  for (unsigned char c : text)
    if (!(c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7e))) ADD_FAILURE() << "byte " << int(c) << " is not ASCII";
  Adif r;
  size_t at = text.find('<');
  r.preamble = text.substr(0, at);
  Record current;
  bool inHeader = true;
  while (at != std::string::npos && at < text.size()) {
    size_t close = text.find('>', at);
    if (close == std::string::npos) {
      ADD_FAILURE() << "unclosed tag at " << at;
      break;
    }
    std::string tag = text.substr(at + 1, close - at - 1);
    size_t next = close + 1;
    size_t colon = tag.find(':');
    if (colon == std::string::npos) {
      if (tag == "EOH" && inHeader) {
        r.header = std::move(current);
        inHeader = false;
      } else if (tag == "EOR" && !inHeader) {
        r.records.push_back(std::move(current));
      } else {
        ADD_FAILURE() << "unexpected <" << tag << ">";
      }
      current = {};
    } else {
      std::string name = tag.substr(0, colon);
      size_t length = std::stoul(tag.substr(colon + 1));
      std::string value = text.substr(next, length);
      EXPECT_EQ(value.size(), length) << name << " runs past the end";
      EXPECT_EQ(value.find('<'), std::string::npos) << name << " = " << value;
      EXPECT_FALSE(current.contains(name)) << name << " twice in one record";
      current[name] = value;
      next += length;
    }
    size_t following = text.find('<', next);
    std::string between = text.substr(next, following == std::string::npos ? std::string::npos : following - next);
    EXPECT_EQ(between.find_first_not_of(" \r\n"), std::string::npos)
        << "after " << tag << " the length prefix leaves '" << between << "'";
    at = following;
  }
  EXPECT_TRUE(current.empty()) << "fields after the last <EOR>";
  return r;
}

// The file the parts make, written one after the other.
std::string inOne(const adif::Parts& parts) {
  std::string r = parts.head;
  for (const std::string& records : parts.records) r += records;
  return r;
}

Record example(const std::string& call, const std::string& band) {
  return {{"CALL", call},       {"QSO_DATE", "20120304"}, {"TIME_ON", "0612"},         {"BAND", band},
          {"MODE", "CW"},       {"RST_SENT", "599"},      {"RST_RCVD", "599"},         {"STX", "1"},
          {"SRX", "5"},         {"STX_STRING", "QRP"},    {"SRX_STRING", "XYZ"},       {"STATION_CALLSIGN", "Q3AAA"},
          {"OPERATOR", "Q3AAA"}, {"MY_GRIDSQUARE", "AA00AA"}, {"CONTEST_ID", "KORVANE"}};
}

TEST(AdifTest, TheWorkedExampleGivesTheseExactBytes) {
  adif::Export e = adif::fromReport(cr(kExampleLines), kHeader);
  auto record = [](const std::string& call, const std::string& band, const std::string& sentSuffix) {
    std::string r = "<CALL:" + std::to_string(call.size()) + ">" + call +
                    " <QSO_DATE:8>20120304 <TIME_ON:4>0612 <BAND:3>" + band +
                    " <MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 <STX:1>1 <SRX:1>5 ";
    if (!sentSuffix.empty()) r += "<STX_STRING:3>" + sentSuffix + " ";
    return r +
           "<SRX_STRING:3>XYZ <STATION_CALLSIGN:5>Q3AAA <OPERATOR:5>Q3AAA <MY_GRIDSQUARE:6>AA00AA "
           "<CONTEST_ID:7>KORVANE <EOR>\r\n";
  };
  std::string expected =
      "Ravnik ADIF export of Q3AAA.cbr\r\n"
      "<ADIF_VER:5>3.1.4\r\n"
      "<PROGRAMID:6>Ravnik\r\n"
      "<PROGRAMVERSION:4>1.95\r\n"
      "<CREATED_TIMESTAMP:15>20120304 061230\r\n"
      "<EOH>\r\n" +
      record("Q1BC", "20M", "QRP") + record("Q1BCD", "20M", "QRP") + record("Q1BCDE", "20M", "QRP") +
      record("Q1BC", "40M", "QRP") + record("Q1BCD", "40M", "QRP") + record("Q1BCDE", "40M", "QRP") +
      record("Q1BCD", "20M", "");
  EXPECT_EQ(e.text, expected);
  EXPECT_TRUE(e.skipped.empty());
  Adif read = readAdif(e.text);
  EXPECT_EQ(read.header, (Record{{"ADIF_VER", "3.1.4"},
                                 {"PROGRAMID", "Ravnik"},
                                 {"PROGRAMVERSION", "1.95"},
                                 {"CREATED_TIMESTAMP", "20120304 061230"}}));
  ASSERT_EQ(read.records.size(), 7u);
  EXPECT_EQ(read.records[2], example("Q1BCDE", "20M"));
  EXPECT_EQ(read.records[3], example("Q1BC", "40M"));
}

// A line as the QSO window composes it.
std::string composed(const std::string& band, const std::string& call, const std::string& sentNumber,
                     const std::string& rxNumber, const std::string& rxSuffix, const std::string& sentSuffix = "QRP") {
  qso::LineFields f{band, "2012-03-04", "0612", "Q3AAA", "599", sentNumber, sentSuffix, call, "599", rxNumber, rxSuffix};
  return qso::composeLine(f);
}

TEST(AdifTest, ReportsOfEveryKindGiveTheseRecords) {
  const std::string cyrillicCall = cp("Р1АБВ"), cyrillicSuffix = cp("ЖЫК");
  const std::string edited = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599";
  const std::string tagLike = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 <01 QRP    Q1BCD         599 005 XYZ";
  const std::string badDate = "QSO: 14000 CW 04.03.2012 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";
  auto with = [](Record r, std::map<std::string, std::string> changes) {
    for (auto& [name, value] : changes) {
      if (value.empty())
        r.erase(name);
      else
        r[name] = value;
    }
    return r;
  };
  struct Case {
    std::string name, report;
    std::vector<Record> records;
    std::vector<int> skipped;  // line numbers named in the header text
  } cases[] = {
      {"lone CR as written", cr({kExampleLines[1]}), {example("Q1BCD", "20M")}, {}},
      {"CR LF after an editor save",
       withEndOfLog(crlfLines(cr({kExampleLines[1], kExampleLines[3]}))),
       {example("Q1BCD", "20M"), example("Q1BC", "40M")},
       {}},
      {"contacts after a save follow a lone CR",
       crlfLines(cr({kExampleLines[1]})) + "\r\n\r" + kExampleLines[3],
       {example("Q1BCD", "20M"), example("Q1BC", "40M")},
       {}},
      {"line feeds of another editor", joined({kExampleLines[4]}, "\n"), {example("Q1BCD", "40M")}, {}},
      {"four-digit serials",
       cr({composed("14000", "q1bcd", "1234", "1001", "XYZ")}),
       {with(example("Q1BCD", "20M"), {{"STX", "1234"}, {"SRX", "1001"}})},
       {}},
      {"Cyrillic callsign and suffix transliterated",
       cr({composed("7000", cyrillicCall, "012", "007", cyrillicSuffix, "XYZ")}),
       {with(example("R1ABV", "40M"),
             {{"STX", "12"}, {"SRX", "7"}, {"STX_STRING", "XYZ"}, {"SRX_STRING", "ZYK"}})},
       {}},
      {"a suffix with no ASCII form is left out",
       cr({composed("14000", "Q1BCD", "001", "005", cp("§¤"))}),
       {with(example("Q1BCD", "20M"), {{"SRX_STRING", ""}})},
       {}},
      {"own callsign in Cyrillic",
       cp("START-OF-LOG: 2.0\rCALLSIGN: Р3ААА\r") +
           composed("14000", "Q1BCD", "001", "005", "XYZ").replace(30, 5, cp("Р3ААА")),
       {with(example("Q1BCD", "20M"), {{"STATION_CALLSIGN", "R3AAA"}, {"OPERATOR", "R3AAA"}, {"MY_GRIDSQUARE", ""}})},
       {}},
      // The untitled log's callsign holds a blank: its lines are no longer
      // whole "QSO:" lines, and are named rather than dropped.
      {"own callsign of an untitled log",
       cp("START-OF-LOG: 2.0\rCALLSIGN: Без названия\r") + "QSO: 14000 CW 2012-03-04 0612 " + cp("Без названия") +
           "    599 001 QRP    Q1BCD         599 005 XYZ",
       {},
       {3}},
      {"edited lines that do not convert are named",
       cr({kExampleLines[1], edited, tagLike, badDate, kExampleLines[3]}) + "\r" + cp("QSO: Р1АБВ"),
       {example("Q1BCD", "20M"), example("Q1BC", "40M")},
       {11, 12, 13, 15}},
      {"a header alone", kExampleHeader, {}, {}},
      // The header's station data as the operator may have edited them.
      {"an OPERATORS line names the operator; a four-character locator",
       "START-OF-LOG: 2.0\rCALLSIGN: Q3AAA/P\rOPERATORS: q3bbb q3ccc\rLOCATION: aa00\r" + kExampleLines[1],
       {with(example("Q1BCD", "20M"), {{"OPERATOR", "Q3BBB"}, {"MY_GRIDSQUARE", "AA00"}})},
       {}},
      {"a location that is no locator is left out",
       "START-OF-LOG: 2.0\rCALLSIGN: Q3AAA\rLOCATION: Moscow\r" + kExampleLines[1],
       {with(example("Q1BCD", "20M"), {{"MY_GRIDSQUARE", ""}})},
       {}},
      {"a locator beyond its letters is left out",
       "START-OF-LOG: 2.0\rCALLSIGN: Q3AAA\rLOCATION: SS00AA\r" + kExampleLines[1],
       {with(example("Q1BCD", "20M"), {{"MY_GRIDSQUARE", ""}})},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adif::Export e = adif::fromReport(c.report, kHeader);
    // The finish writes the parts one after the other: the same file, read
    // whole or in two halves side by side.
    for (size_t pieceBytes : {adif::kPieceBytes, size_t{1}, size_t{60}}) {
      adif::Parts parts = adif::partsOf(c.report, kHeader, pieceBytes);
      EXPECT_EQ(inOne(parts), e.text) << pieceBytes;
      EXPECT_TRUE(parts.head.ends_with("<EOH>\r\n")) << parts.head;
      EXPECT_EQ(parts.skipped.size(), e.skipped.size());
    }
    // The finish may read the report as loaded, lone CRs and all, for the
    // text it saves: CR LF between the lines and the end line after them.
    EXPECT_EQ(adif::fromReport(withEndOfLog(crlfLines(c.report)), kHeader).text, e.text);
    Adif read = readAdif(e.text);
    EXPECT_EQ(read.records, c.records);
    std::vector<int> skipped;
    for (const auto& s : e.skipped) {
      skipped.push_back(s.lineNumber);
      EXPECT_NE(read.preamble.find("line " + std::to_string(s.lineNumber) + ": "), std::string::npos) << read.preamble;
    }
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(read.preamble.find("not exported") != std::string::npos, !c.skipped.empty()) << read.preamble;
  }
}

// The rig's frequency kept beside the report, by sent number.
// Read in pieces, each starts where a line starts, from what the header
// lines before it left and with their count: wherever a piece's end falls
// (inside a line, on a CR, between CR and LF), the export is the one read
// whole, byte for byte, lines left out and their numbers too.
TEST(AdifTest, AReportReadInPiecesGivesTheSameExport) {
  const std::vector<std::string> lines = {
      "START-OF-LOG: 2.0", "CALLSIGN: Q3AAA", "LOCATION: AA00AA", kExampleLines[0], "QSO: 14000 broken",
      kExampleLines[3], "CONTEST: OTHER.", "OPERATORS: q3bbb", "", kExampleLines[1], "LOCATION: nowhere",
      kExampleLines[4], "QSO: 99999 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BC          599 005 XYZ",
      kExampleLines[2], "CALLSIGN: Q3ZZZ", kExampleLines[5], "END-OF-LOG:"};
  const char* breaks[] = {"\r", "\r\n", "\n", "\r\n\r\n", "\r"};
  int pieced = 0;
  for (size_t count = 1; count <= lines.size(); ++count) {
    for (size_t pad = 0; pad < 4; ++pad) {
      std::string report = lines[0] + std::string(pad, ' ');
      for (size_t i = 1; i < count; ++i) report += breaks[i % std::size(breaks)] + lines[i];
      for (const std::string end : {"", "\r\n"}) {
        adif::Parts whole = adif::partsOf(report + end, kHeader, std::string::npos);
        ASSERT_EQ(whole.records.size(), 1u);
        for (size_t pieceBytes : {0, 1, 2, 3, 5, 13, 40, 81, 100, 250}) {
          SCOPED_TRACE(report + end + " in pieces of " + std::to_string(pieceBytes));
          adif::Parts pieces = adif::partsOf(report + end, kHeader, pieceBytes);
          pieced += pieces.records.size() > 1;
          EXPECT_EQ(inOne(pieces), inOne(whole));
          ASSERT_EQ(pieces.skipped.size(), whole.skipped.size());
          for (size_t i = 0; i < whole.skipped.size(); ++i) {
            EXPECT_EQ(pieces.skipped[i].lineNumber, whole.skipped[i].lineNumber);
            EXPECT_EQ(pieces.skipped[i].line, whole.skipped[i].line);
          }
        }
      }
    }
  }
  EXPECT_GT(pieced, 1000);
  // Lines left out are among those compared: the long report names two.
  adif::Parts whole = adif::partsOf(joined(lines, "\r"), kHeader, std::string::npos);
  std::vector<int> numbers;
  for (const auto& s : whole.skipped) numbers.push_back(s.lineNumber);
  EXPECT_EQ(numbers, (std::vector<int>{14, 22}));
}

TEST(AdifTest, FrequenciesKeptBesideTheReportGiveFreqInMegahertz) {
  EXPECT_EQ(adif::frequencyLine("012", 14025000), "012 14025000\n");
  EXPECT_EQ(adif::megahertz(14025000), "14.025000");
  EXPECT_EQ(adif::megahertz(7000001), "7.000001");
  EXPECT_EQ(adif::megahertz(999), "0.000999");
  // Lines that are not a number and a frequency are passed over; a later
  // line of a number wins.
  const std::string kept = "001 14025000\n002 7012500\r\nrubbish\n003 -5\n004 14\n\n002 7013000\n";
  EXPECT_EQ(adif::parseFrequencies(kept), (std::map<long long, long long>{{1, 14025000}, {2, 7013000}, {4, 14}}));
  adif::Header header = kHeader;
  header.frequencies = adif::parseFrequencies(kept);
  const struct {
    std::string line;
    const char* freq;  // empty: none
  } cases[] = {
      {composed("14000", "Q1BCD", "001", "005", "XYZ"), "14.025000"},
      {composed("7000", "Q1BCD", "002", "005", "XYZ"), "7.013000"},
      // The band was changed in the report after the rig read it.
      {composed("7000", "Q1BCD", "001", "005", "XYZ"), ""},
      {composed("14000", "Q1BCD", "003", "005", "XYZ"), ""},
      {composed("14000", "Q1BCD", "004", "005", "XYZ"), ""},
      {composed("14000", "Q1BCD", "1001", "005", "XYZ"), ""},
  };
  for (const auto& c : cases) {
    Adif read = readAdif(adif::fromReport(cr({c.line}), header).text);
    ASSERT_EQ(read.records.size(), 1u) << c.line;
    EXPECT_EQ(read.records[0].contains("FREQ") ? read.records[0]["FREQ"] : "", c.freq) << c.line;
  }
}

// Values made ASCII beside values that are so already, in one record and
// in the next: each field carries its own value and length.
TEST(AdifTest, SeveralTransliteratedValuesOfARecordKeepTheirOwnBytes) {
  const std::string call = cp("Р1АБВ"), suffix = cp("Съезд"), rx = cp("ЖУК");
  const std::string line = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 " + suffix + "  " + call +
                           "         599 005 " + rx;
  adif::Export e = adif::fromReport(cr({line, kExampleLines[1], line}), kHeader);
  ASSERT_TRUE(e.skipped.empty());
  Adif read = readAdif(e.text);
  ASSERT_EQ(read.records.size(), 3u);
  ASSERT_EQ(adif::ascii(suffix), "S\"ezd");
  Record converted = example(adif::ascii(call), "20M");
  converted["STX_STRING"] = adif::ascii(suffix);
  converted["SRX_STRING"] = adif::ascii(rx);
  EXPECT_EQ(read.records[0], converted);
  EXPECT_EQ(read.records[1], example("Q1BCD", "20M"));
  EXPECT_EQ(read.records[2], converted);
  EXPECT_NE(e.text.find("<CALL:" + std::to_string(adif::ascii(call).size()) + ">" + adif::ascii(call) +
                        " <QSO_DATE:8>20120304 "),
            std::string::npos);
  EXPECT_NE(e.text.find("<STX_STRING:5>S\"ezd <SRX_STRING:"), std::string::npos);
}

TEST(AdifTest, TheHeaderTextNamesALineWithoutTurningItIntoATag) {
  const std::string tagLike = "QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 <01 QRP    Q1BCD         599 005 XYZ";
  adif::Export e = adif::fromReport(cr({tagLike}), kHeader);
  EXPECT_EQ(e.text.substr(0, e.text.find("<ADIF_VER")),
            "Ravnik ADIF export of Q3AAA.cbr\r\n"
            "Lines of the report not exported (correct them in the report and export again):\r\n"
            "line 10: QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 [01 QRP    Q1BCD         599 005 XYZ\r\n");
  ASSERT_EQ(e.skipped.size(), 1u);
  EXPECT_EQ(e.skipped[0].line, tagLike);
}

TEST(AdifTest, FieldsCountBytes) {
  EXPECT_EQ(adif::field("CALL", "Q1BCD"), "<CALL:5>Q1BCD");
  EXPECT_EQ(adif::field("SRX_STRING", ""), "<SRX_STRING:0>");
  EXPECT_EQ(adif::ascii(cp("Съезд")), "S\"ezd");
  EXPECT_EQ(adif::ascii("Q1BCD"), "Q1BCD");
  EXPECT_EQ(adif::ascii(std::string("A\tB")), "");
}

TEST(AdifTest, PathBesideTheReport) {
  EXPECT_EQ(adif::pathFor("/log/Q3AAA.cbr").native(), "/log/Q3AAA.adi");
  EXPECT_EQ(adif::pathFor("/log/Q3AAA.CBR").native(), "/log/Q3AAA.adi");
  EXPECT_EQ(adif::pathFor("/log.cbr/report").native(), "/log.cbr/report.adi");
  EXPECT_EQ(adif::timestamp(1330841550), "20120304 061230");
}

class AdifFileTest : public ProgramTest {};

// A link planted where the export writes its temporary file: the file it
// points to stays as it was, and the export is a file of its own.
TEST_F(AdifFileTest, APlantedLinkIsNeverWrittenThrough) {
  const std::string report = dir + "/Q3AAA.cbr", out = dir + "/Q3AAA.adi", target = dir + "/precious.txt";
  writeFile(report, withEndOfLog(crlfLines(cr(kExampleLines))));
  writeFile(target, "keep me");
  std::filesystem::create_symlink(target, out + ".saving");
  std::ostringstream err;
  EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 0);
  EXPECT_EQ(readFile(target), "keep me");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out)));
  EXPECT_EQ(readAdif(readFile(out)).records.size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out + ".saving")));
}

TEST_F(AdifFileTest, TheCommandLineWritesTheFileAndNamesWhatItLeftOut) {
  const std::string report = dir + "/Q3AAA.cbr", out = dir + "/out.adi";
  writeFile(report, cr({kExampleLines[1], "QSO: 14000 CW 2012-03-04 0612 Q3AAA 599"}));
  std::ostringstream err;
  EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 1);
  EXPECT_EQ(err.str(), "Q3AAA.cbr:11: not exported: QSO: 14000 CW 2012-03-04 0612 Q3AAA 599\n");
  EXPECT_EQ(readFile(out), adif::fromReport(readFile(report), kHeader).text);

  writeFile(report, withEndOfLog(crlfLines(cr(kExampleLines))));
  err.str("");
  EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(readAdif(readFile(out)).records.size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(out + ".saving"));

  EXPECT_EQ(adif::exportCommand(files, dir + "/missing.cbr", out, "", err), 1);
  EXPECT_EQ(err.str(), "ravnik: " + dir + "/missing.cbr: No such file or directory\n");
  // A failed write leaves the earlier file whole.
  std::string before = readFile(out);
  files.failOn(tk::FileSystem::Op::Write, ENOSPC, "out.adi");
  err.str("");
  EXPECT_EQ(adif::exportCommand(files, report, out, "20990101 000000", err), 1);
  EXPECT_EQ(err.str(), "ravnik: " + out + ": No space left on device\n");
  EXPECT_EQ(readFile(out), before);
  EXPECT_FALSE(std::filesystem::exists(out + ".saving"));
}

TEST_F(AdifFileTest, TheCommandLineRefusesToWriteOverTheReportItself) {
  const std::string report = dir + "/Q3AAA.cbr", bytes = withEndOfLog(crlfLines(cr(kExampleLines)));
  writeFile(report, bytes);
  std::filesystem::create_hard_link(report, dir + "/link.cbr");
  std::filesystem::create_symlink(report, dir + "/symlink.cbr");
  for (const std::string& out : {report, dir + "/./Q3AAA.cbr", dir + "//Q3AAA.cbr", dir + "/link.cbr",
                                 dir + "/symlink.cbr"}) {
    SCOPED_TRACE(out);
    std::ostringstream err;
    EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 2);
    EXPECT_EQ(err.str(), "ravnik: " + out + ": is the report itself; nothing written\n");
    EXPECT_EQ(readFile(report), bytes);
    EXPECT_TRUE(std::filesystem::equivalent(out, report));
  }
  EXPECT_FALSE(std::filesystem::exists(report + ".saving"));
}

// What the file system was asked from the rename into `path` on.
std::vector<std::pair<tk::FileSystem::Op, std::string>> fromRenameInto(const FaultyFiles& files,
                                                                      const std::string& path) {
  auto at = std::find(files.seen.begin(), files.seen.end(), std::pair{tk::FileSystem::Op::Rename, path});
  return {at, files.seen.end()};
}

TEST_F(AdifFileTest, TheAdifsFolderIsSyncedAfterTheRenameAndAFailedSyncIsReported) {
  using Op = tk::FileSystem::Op;
  const std::string report = dir + "/Q3AAA.cbr", out = dir + "/out.adi";
  writeFile(report, cr({kExampleLines[1]}));
  std::ostringstream err;
  EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 0);
  EXPECT_EQ(fromRenameInto(files, out), (std::vector<std::pair<Op, std::string>>{{Op::Rename, out}, {Op::SyncFolder, dir}}));
  files.failOn(Op::SyncFolder, EIO, dir);
  EXPECT_EQ(adif::exportCommand(files, report, out, "20120304 061230", err), 1);
  EXPECT_EQ(err.str(), "ravnik: " + out + ": Input/output error\n");

  // Finishing the log: the report is saved and synced first, the .adi last.
  files.faults.clear();
  generate();
  app().click(f2().Button2);
  files.seen.clear();
  app().click(f3().Button2);
  EXPECT_EQ(fromRenameInto(files, logFolder("Q3AAA") + "/Q3AAA.adi"),
            (std::vector<std::pair<Op, std::string>>{{Op::Rename, logFolder("Q3AAA") + "/Q3AAA.adi"},
                                                     {Op::SyncFolder, logFolder("Q3AAA")}}));
}

TEST_F(AdifFileTest, FinishingTheLogWritesTheAdifBesideTheReport) {
  generate();
  type("q1bcd\r599\r5\rxyz\r599\r");
  press(Enter);
  // An offset typed for the contest's UT changes nothing of when the file was made.
  f2().Edit1.setText("7");
  app().click(f2().Button2);
  app().click(f3().Button2);
  EXPECT_TRUE(app().terminated());
  std::string adi = readFile(logFolder("Q3AAA") + "/Q3AAA.adi");
  // The local time 10:12:30 less the system's four hours.
  EXPECT_EQ(adi, adif::fromReport(report(), kHeader).text);
  EXPECT_EQ(readAdif(adi).records, std::vector<Record>{example("Q1BCD", "20M")});
}

// The export is built while the report is written, but written only once
// the report is saved: a finish whose report failed leaves none, and the
// finish tried again writes both.
TEST_F(AdifFileTest, AFinishWhoseReportFailedWritesNoAdifUntilItIsTriedAgain) {
  using Op = tk::FileSystem::Op;
  const std::string adi = logFolder("Q3AAA") + "/Q3AAA.adi";
  for (Op op : {Op::Write, Op::Sync, Op::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    regenerate();
    type("q1bcd\r599\r5\rxyz\r599\r");
    press(Enter);
    app().click(f2().Button2);
    std::string before = report();
    files.failOn(op, ENOSPC, ".cbr");
    dialogs.shown.clear();
    app().click(f3().Button2);
    EXPECT_FALSE(app().terminated());
    EXPECT_EQ(report(), before);
    EXPECT_EQ(dialogs.texts().size(), 1u) << dialogs.last();
    EXPECT_FALSE(std::filesystem::exists(adi));
    EXPECT_FALSE(std::filesystem::exists(adi + ".saving"));
    files.faults.clear();
    app().click(f3().Button2);
    EXPECT_TRUE(app().terminated());
    EXPECT_EQ(readFile(adi), adif::fromReport(report(), kHeader).text);
    EXPECT_EQ(readAdif(readFile(adi)).records, std::vector<Record>{example("Q1BCD", "20M")});
  }
}

// Whichever step of the export fails, before the report is saved or after,
// the report is saved, the failure shown, no export or temporary file left,
// and the program ends.
TEST_F(AdifFileTest, AFailedAdifIsShownButTheReportIsSavedAndTheProgramEnds) {
  using Op = tk::FileSystem::Op;
  const struct {
    Op op;
    int err;
    std::string part;
    int nth;
    std::string why;
  } cases[] = {{Op::Create, EACCES, ".adi", 1, "Permission denied"},
               {Op::Write, ENOSPC, ".adi", 1, "No space left on device"},
               {Op::Sync, EIO, ".adi", 1, "Input/output error"},
               {Op::Rename, EACCES, ".adi", 1, "Permission denied"},
               // The report's folder is the export's: its second sync.
               {Op::SyncFolder, EIO, "Q3AAA_04.03.2012", 2, "Input/output error"}};
  const std::string adi = logFolder("Q3AAA") + "/Q3AAA.adi";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why + " " + std::to_string(static_cast<int>(c.op)));
    regenerate();
    app().click(f2().Button2);
    files.faults.clear();
    files.failOn(c.op, c.err, c.part, c.nth);
    dialogs.shown.clear();
    app().click(f3().Button2);
    EXPECT_EQ(report(), crlfLines(kExampleHeader) + "\r\nEND-OF-LOG:");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Cannot create file \"" + adi + "\". " + c.why + "."});
    EXPECT_TRUE(app().terminated());
    // A folder that failed its sync holds the export by its name already.
    EXPECT_EQ(std::filesystem::exists(adi), c.op == Op::SyncFolder);
    EXPECT_FALSE(std::filesystem::exists(adi + ".saving"));
  }
}

// The export goes to the disk while the report does: written beside its name
// before the report is synced, but renamed into place only after the
// report's rename and the sync of its folder.
TEST_F(AdifFileTest, TheExportIsWrittenWhileTheReportIsSyncedAndRenamedAfterIt) {
  using Op = tk::FileSystem::Op;
  generate();
  type("q1bcd\r599\r5\rxyz\r599\r");
  press(Enter);
  app().click(f2().Button2);
  files.seen.clear();
  app().click(f3().Button2);
  ASSERT_TRUE(app().terminated());
  const std::string folder = logFolder("Q3AAA"), cbr = folder + "/Q3AAA.cbr", adi = folder + "/Q3AAA.adi";
  std::vector<std::pair<Op, std::string>> steps;
  for (const auto& step : files.seen)
    if (step.first != Op::Exists && step.first != Op::Read && step.first != Op::ReadData &&
        step.first != Op::Close && step.first != Op::Link)
      steps.push_back(step);
  EXPECT_EQ(steps, (std::vector<std::pair<Op, std::string>>{{Op::Create, cbr + ".saving"},
                                                            {Op::Write, cbr + ".saving"},
                                                            {Op::Create, adi + ".saving"},
                                                            {Op::Write, adi + ".saving"},
                                                            {Op::Write, adi + ".saving"},
                                                            {Op::Sync, cbr + ".saving"},
                                                            {Op::Rename, cbr + ".bak"},
                                                            {Op::Rename, cbr},
                                                            {Op::SyncFolder, folder},
                                                            {Op::Sync, adi + ".saving"},
                                                            {Op::Rename, adi},
                                                            {Op::SyncFolder, folder}}));
  EXPECT_EQ(readFile(adi), adif::fromReport(report(), kHeader).text);
}

}  // namespace
