// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file in the XDG config folder: read only when it is a regular
// file, without blocking, and parsed by QSettings from a copy.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <functional>

#include "../radio/daemons.h"

namespace settings {
namespace {

// The config folder of the test, in the environment for its whole run.
class ConfigHome {
 protected:
  // The old value is saved before it is overwritten, for tearDownHome to put back. The folder
  // starts empty; Ravnik in it is made only by a helper or by the code under test.
  void setUpHome() {
    ASSERT_TRUE(home.isValid());
    saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  }
  void tearDownHome() { qputenv("XDG_CONFIG_HOME", saved); }
  // Put together by hand rather than taken from settingsPath(), which is itself checked against
  // this place.
  QString conf() { return home.path() + "/Ravnik/ravnik.conf"; }
  // Opening for writing only empties a file already there, so the text replaces it whole. The file
  // is closed when f goes out of scope, before the caller reads it.
  void write(const QByteArray& text) {
    QDir().mkpath(home.path() + "/Ravnik");
    QFile f(conf());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Something other than a regular file where the settings file goes.
  void makeFifo() {
    QDir().mkpath(home.path() + "/Ravnik");
    // mkfifo fails when the name is taken, so the tests that loop over several cases empty the
    // config folder first.
    ASSERT_EQ(mkfifo(QFile::encodeName(conf()).constData(), 0600), 0);
  }
  // The path of the file itself is made as a folder, Ravnik above it included.
  void makeFolder() { ASSERT_TRUE(QDir().mkpath(conf())); }
  // Every file below the config folder.
  QStringList configFiles() {
    // Looks two levels deep: everything at the top, folders included, then the plain files in
    // Ravnik. One kept file gives "Ravnik" and "Ravnik/ravnik.conf"; a leftover beside it would
    // add an entry.
    QStringList all;
    for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) all << f;
    for (const QString& f : QDir(home.path() + "/Ravnik").entryList(QDir::Files)) all << "Ravnik/" + f;
    return all;
  }
  QTemporaryDir home;
  QByteArray saved;
};

class SettingsFileTest : public ::testing::Test, public ConfigHome {
 protected:
  void SetUp() override { setUpHome(); }
  void TearDown() override { tearDownHome(); }
  testing_support::FaultyFiles files;
};

TEST_F(SettingsFileTest, TheFileIsTheIniFileInTheXdgConfigFolder) {
  EXPECT_EQ(settingsPath(), home.path() + "/Ravnik/ravnik.conf");
  // The unquoted commas matter: QSettings splits such a value into a list, yet "/srv/calls,
  // 2024.txt" and "5NN, TU" have to come back as one text. The quotes around f7 must go.
  write("; Ravnik\n"
        "[tour]\n"
        "callsigns = /srv/calls, 2024.txt\n"
        "[rig]\n"
        "address = localhost:4533\n"
        "[keyer]\n"
        "address = 127.0.0.1\n"
        "wpm = 28\n"
        "cut_numbers = true\n"
        "f6 = 5NN, TU\n"
        "f7 = \"QRL? {mycall}\"\n");
  std::string problem;
  Values values = readSettingsFile(files, settingsPath(), &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(values, (Values{{"tour/callsigns", "/srv/calls, 2024.txt"},
                            {"rig/address", "localhost:4533"},
                            {"keyer/address", "127.0.0.1"},
                            {"keyer/wpm", "28"},
                            {"keyer/cut_numbers", "true"},
                            {"keyer/f6", "5NN, TU"},
                            {"keyer/f7", "QRL? {mycall}"}}));
  // The direct read above was recorded too; without this the count below would find two reads
  // instead of one.
  files.seen.clear();
  testing::internal::CaptureStderr();
  Settings s = loadSettings({"", std::nullopt}, files);  // --rig "" turns the rig off
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(s.radio.rig);
  EXPECT_EQ(s.radio.keyer, (radio::Endpoint{"127.0.0.1", radio::kKeyerPort}));
  EXPECT_EQ(s.radio.wpm, 28);
  EXPECT_TRUE(s.radio.cutNumbers);
  EXPECT_EQ(s.radio.messages[5], "5NN, TU");
  EXPECT_EQ(s.callsigns, "/srv/calls, 2024.txt");
  EXPECT_EQ(s.radio.fileProblem, "");
  // Read once, through the checks of a file the user names.
  EXPECT_EQ(std::count(files.seen.begin(), files.seen.end(), std::pair{tk::FileSystem::Op::Read, conf().toStdString()}),
            1);
  // Loading only reads: no lock file or copy may be left in the folder.
  EXPECT_EQ(configFiles(), QStringList{"Ravnik"} << "Ravnik/ravnik.conf");
}

TEST_F(SettingsFileTest, ProblemsGoToStandardErrorAndTheirFeatureStaysOff) {
  write("[rig]\naddress = localhost:4533\n[keyer]\naddress = localhost\nwpm = fast\n");
  testing::internal::CaptureStderr();
  Settings s = loadSettings({}, files);
  std::string path = settingsPath().toStdString();
  // The problem has the form parseSettings gives it, with the real path where the parse tests have
  // f.conf. Loading adds the program's name in front and a line break.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ravnik: " + path + ": keyer/wpm \"fast\": not a whole number from 4 to 60; CW keying stays off\n");
  EXPECT_TRUE(s.radio.rig);
  EXPECT_FALSE(s.radio.keyer);
}

// A missing file is the normal first start, not a failure: nothing on standard error and an empty
// fileProblem, unlike a file that is there but cannot be read.
TEST_F(SettingsFileTest, NoFileMeansNothingConfiguredAndNothingWritten) {
  testing::internal::CaptureStderr();
  Settings s = loadSettings({}, files);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(s.radio.rig);
  EXPECT_FALSE(s.radio.keyer);
  EXPECT_EQ(s.radio.fileProblem, "");
  // An empty list means that not even the Ravnik folder was made.
  EXPECT_EQ(configFiles(), QStringList{});
}

TEST_F(SettingsFileTest, StationDataAreKeptBesideTheOtherSettingsAndReadBack) {
  // Letters outside ASCII, a comma, a leading space and an empty value all have to survive the
  // file. The maps are compared whole, so soapbox2 must come back as an empty entry, not go
  // missing.
  const std::map<std::string, std::string> station = {
      {"callsign", "q9zz/p"},  {"location", "KO85"},       {"name", "Иван Ærø"},
      {"address", "Box 1, Town"}, {"soapbox1", " E-mail: none"}, {"soapbox2", ""}};
  // Nothing there yet: the folder and the file are made.
  std::string problem;
  ASSERT_TRUE(keepSettings(files, settingsPath(), {{"station", station}}, &problem)) << problem;
  EXPECT_EQ(loadSettings({}, files).station, station);
  // Another file's settings stay, and a second "Generate " replaces the first's data.
  write("; mine\n[rig]\naddress = localhost:4533\n[station]\ncallsign = OLD\nname = Old\n");
  std::map<std::string, std::string> second = station;
  second["callsign"] = "Q8YY";
  ASSERT_TRUE(keepSettings(files, settingsPath(), {{"station", second}}, &problem)) << problem;
  Settings s = loadSettings({}, files);
  // Equality with second shows that both OLD and Old are gone, not joined by new lines for the
  // same keys.
  EXPECT_EQ(s.station, second);
  EXPECT_EQ(s.radio.rig, (radio::Endpoint{"localhost", 4533}));
  // Written whole and renamed: nothing is left beside it.
  EXPECT_EQ(configFiles(), QStringList{"Ravnik"} << "Ravnik/ravnik.conf");
}

TEST_F(SettingsFileTest, KeptGroupsReplaceTheirKeysAndLeaveEveryOtherLineAsItWas) {
  // The output is in key order whatever the order here: f6 comes before wpm, and keyer before
  // station.
  const Groups groups = {{"keyer", {{"wpm", "30"}, {"f6", "5NN, TU"}}}, {"station", {{"name", "Иван"}}}};
  const struct {
    const char* name;
    QByteArray before;
    std::string after;
  } cases[] = {
      {"nothing there", "",
       "[keyer]\nf6=\"5NN, TU\"\nwpm=30\n\n[station]\nname=Иван\n"},
      {"keys replaced where the group starts, the rest kept",
       "; mine\n[keyer]\n; speed\nwpm = 26\naddress = localhost\nwpm=28\n\n[rig]\naddress = x\n",
       "; mine\n[keyer]\nf6=\"5NN, TU\"\nwpm=30\n; speed\naddress = localhost\n\n[rig]\naddress = x\n"
       "\n[station]\nname=Иван\n"},
      {"no line break at the end", "[station]\nname=Old\ncallsign=Q1A",
       "[station]\nname=Иван\ncallsign=Q1A\n\n[keyer]\nf6=\"5NN, TU\"\nwpm=30\n"},
  };
  // In the second case both wpm lines, 26 and 28, go, and the new keys stand right under [keyer],
  // above the comment. [station] is not in that file, so it is added at the end after an empty
  // line. The third case needs a line break added after Q1A first, or [keyer] would run into it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(conf());
    if (!c.before.isEmpty()) write(c.before);
    std::string problem;
    ASSERT_TRUE(keepSettings(files, settingsPath(), groups, &problem)) << problem;
    QFile f(conf());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), c.after);
    // Read back as well, since f6 is written in quotes for its comma and must lose them again.
    Values read = readSettingsFile(files, settingsPath(), &problem);
    EXPECT_EQ(read["keyer/wpm"], "30");
    EXPECT_EQ(read["keyer/f6"], "5NN, TU");
    EXPECT_EQ(read["station/name"], "Иван");
  }
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  for (auto [what, make] : {std::pair<const char*, std::function<void()>>{"fifo", [&] { makeFifo(); }},
                            {"folder", [&] { makeFolder(); }}}) {
    SCOPED_TRACE(what);
    // This removes the home folder itself too, so it is made again. Without it the FIFO of the
    // first round would be in the way of the folder.
    QDir(home.path()).removeRecursively();
    QDir().mkpath(home.path());
    make();
    std::string problem;
    EXPECT_FALSE(keepSettings(files, settingsPath(), {{"station", {{"callsign", "Q9ZZ"}}}}, &problem));
    EXPECT_EQ(problem, "not a regular file");
    QFileInfo left(conf());
    // Had a new file been renamed over the FIFO, a regular file would stand here.
    EXPECT_FALSE(left.isFile());
  }
}

// A file the start ignores as no INI file is never written into by the
// station data of "Generate " or by the settings window.
TEST_F(SettingsFileTest, AFileTheStartIgnoresIsNeverWrittenInto) {
  // Three ways to be no INI file: a group header without its closing bracket, a line without an
  // equals sign, and bytes that cannot occur in UTF-8.
  for (const char* bytes : {"[keyer\nwpm = 22\n", "[rig]\naddress = x\nnot a setting\n", "\xff\xfe[rig]\n"}) {
    SCOPED_TRACE(bytes);
    write(bytes);
    std::string problem;
    // Reading comes first to show that the start refuses these bytes; keepSettings is then held to
    // the same answer.
    readSettingsFile(files, conf(), &problem);
    ASSERT_EQ(problem, "not an INI file");
    // Cleared so that the check below cannot pass on the text left by the read.
    problem.clear();
    EXPECT_FALSE(keepSettings(files, settingsPath(), {{"station", {{"callsign", "Q9ZZ"}}}}, &problem));
    EXPECT_EQ(problem, "not an INI file");
    QFile left(conf());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray(bytes));
  }
}

// The too large file starts with a good rig address and is filled up with semicolons, which are
// only a comment. Size alone is wrong with it, and the address must still not count.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsReportedAndNothingOfItCounts) {
  const struct {
    const char* name;
    std::function<void()> make;
    const char* problem;
  } cases[] = {
      // A FIFO would block the start until something wrote into it.
      {"fifo", [this] { makeFifo(); }, "not a regular file"},
      {"folder", [this] { makeFolder(); }, "not a regular file"},
      {"too large",
       [this] { write("[rig]\naddress = localhost\n" + QByteArray(static_cast<qsizetype>(kMaxSettingsFile), ';')); },
       "larger than 1 MB"},
      {"unreadable",
       [this] {
         write("[rig]\naddress = localhost\n");
         // Two faults for two reads: the direct one and the one within loadSettings.
         for (int i = 0; i < 2; ++i) files.failOn(tk::FileSystem::Op::Read, EACCES, "ravnik.conf");
       },
       "File access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(home.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home.path()));
    files.faults.clear();
    c.make();
    std::string problem;
    EXPECT_EQ(readSettingsFile(files, conf(), &problem), Values{});
    EXPECT_EQ(problem, c.problem);
    testing::internal::CaptureStderr();
    Settings s = loadSettings({}, files);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ravnik: " + conf().toStdString() + ": " + c.problem + "; its settings are ignored\n");
    // Kept without path or program name, since the status labels put their own words before it.
    EXPECT_EQ(s.radio.fileProblem, c.problem);
    EXPECT_FALSE(s.radio.rig);
    EXPECT_FALSE(s.radio.keyer);
  }
}

// What the QSO window shows of a settings file that was not read.
class SettingsStatusTest : public testing_support::LinkTest, public ConfigHome {
 protected:
  void SetUp() override { setUpHome(); }
  void TearDown() override {
    // The link is torn down first, while the environment still names the test's config folder.
    LinkTest::TearDown();
    tearDownHome();
  }
  bool shows(tk::Label& l, const std::string& text) {
    // isVisibleTo asks whether the label would show if its window did, so the window need not be
    // on the screen.
    return widget<QLabel>(l)->isVisibleTo(view->window(&f2())) && label(l) == text;
  }
};

TEST_F(SettingsStatusTest, RigAndKeyerSayWhyTheyAreOff) {
  makeFolder();
  testing::internal::CaptureStderr();
  Settings s = loadSettings({}, files);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  open(s.radio);
  EXPECT_TRUE(shows(f2().rigStatus, "Settings not read: not a regular file")) << label(f2().rigStatus);
  EXPECT_TRUE(shows(f2().keyerStatus, "Settings not read: not a regular file")) << label(f2().keyerStatus);

  // A rig from the command line has its own status.
  testing::internal::CaptureStderr();
  // Nothing listens on a port just found free, so the rig is configured but has no link. The
  // command line's address counts although the file was not read; the keyer has none and keeps
  // giving the file as the reason.
  s = loadSettings({"127.0.0.1:" + std::to_string(testing_support::freeTcpPort()), std::nullopt}, files);
  // Called only to end the capture; its text is dropped.
  testing::internal::GetCapturedStderr();
  open(s.radio);
  EXPECT_TRUE(shows(f2().rigStatus, "no rig link")) << label(f2().rigStatus);
  EXPECT_TRUE(shows(f2().keyerStatus, "Settings not read: not a regular file")) << label(f2().keyerStatus);
}

}  // namespace
}  // namespace settings
