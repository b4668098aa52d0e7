// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window over the real settings file and the running program:
// the bytes Save writes, values refused by the file's own rules, a file that
// cannot be read left alone, and the settings in force at once.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "../radio/daemons.h"
#include "cluster/band_map.h"
#include "settings/settings_link.h"
#include "toolkit/keys.h"
#include "tour/tour_window.h"

using namespace testing_support;

namespace {

// The helpers go through function keys, focus and typing, so a value reaches the window as the
// operator's would. The fixture's base supplies the program, the window as w(), the path conf, and
// file(), which gives the bytes at that path or "(none)".
class SettingsSaveTest : public SettingsLinkTest {
 protected:
  void f9() { ASSERT_TRUE(app().functionKey(f2(), 9)); }
  // A box emptied and typed into, as the operator does.
  void fill(tk::Control& box, const std::string& text) {
    // Backspace can empty the box only because focus given by the user selects the whole text;
    // otherwise one character would go and the new text be added to the rest.
    app().focusByUser(box, false);
    press(tk::kBackspace);
    type(text);
  }
  void save() {
    // Focus leaves the edited box here, so a test that finds it back there after a refusal has
    // seen the window return it.
    app().focusByUser(w().saveButton, false);
    press(tk::kEnter);
  }
};

TEST_F(SettingsSaveTest, LoadEditSaveWritesTheseBytes) {
  openProgram();
  f9();
  EXPECT_EQ(w().stationBoxes[0]->text(), "Q3AAA");  // the station window's, never kept
  fill(*w().stationBoxes[1], "KO85ab");
  fill(w().rigAddress, "localhost:4533");
  // Choice 1 is cwdaemon at the address typed below; choice 2, used further down, keys through the
  // rig.
  app().selectItem(w().keyerChoice, 1);
  fill(w().keyerAddress, "127.0.0.1:6790");
  fill(w().speed, "30");
  app().focusByUser(w().cutNumbers, false);
  press(tk::kSpace);
  fill(*w().messages[0], "CQ {mycall} TEST");
  fill(*w().messages[5], "{call} QRZ?, 73");
  app().focusByUser(w().fixedFont, false);
  press(tk::kSpace);
  save();
  EXPECT_FALSE(w().visible());
  EXPECT_EQ(w().problem.caption(), "");
  // Every setting the window holds is written, also those left at their defaults, with groups and
  // keys in alphabetical order. Only values that need it get quotes: f6 for its comma, the soapbox
  // lines for their leading space; the braces and spaces of f1 need none.
  EXPECT_EQ(file().toStdString(),
            "[cluster]\n"
            "address=\n"
            "login=\n"
            "max_age=30\n"
            "\n"
            "[editor]\n"
            "fixed_font=true\n"
            "\n"
            "[keyer]\n"
            "address=127.0.0.1:6790\n"
            "cut_numbers=true\n"
            "esm=false\n"
            "f1=CQ {mycall} TEST\n"
            "f2={rst} {nr} {suffix}\n"
            "f3=TU\n"
            "f4={mycall}\n"
            "f5={call}\n"
            "f6=\"{call} QRZ?, 73\"\n"
            "f7=\n"
            "f8=\n"
            "rst=599\n"
            "wpm=30\n"
            "\n"
            "[rig]\n"
            "address=localhost:4533\n"
            "\n"
            "[station]\n"
            "address=\"PO Box 0, Sample Town\"\n"
            "callsign=Q3AAA\n"
            "location=KO85ab\n"
            "name=A. Sample\n"
            "soapbox1=\" E-mail: none\"\n"
            "soapbox2=\" 5 W, wire antenna\"\n"
            "\n"
            "[tour]\n"
            "callsigns=\n");
  // Read back as the next start reads it, it is what the window showed.
  f9();
  SettingsWindow::Values shown = w().values();
  std::string problem;
  // The file goes through the reader, the parser and valuesOf, which gives a map of the same form
  // as the window's. A value changed on the way in either direction shows up as a difference.
  EXPECT_EQ(settings::valuesOf(settings::parseSettings(settings::readSettingsFile(files, conf, &problem), {}, "").settings),
            shown);
  EXPECT_EQ(problem, "");
  // The editor's font is in force at once.
  EXPECT_TRUE(p().Form3.Memo1.font.fixedPitch);
}

// Started with --rig, the window shows that address; Save leaves the file's
// own as it was until the operator changes it there.
TEST_F(SettingsSaveTest, ACommandLineAddressIsWrittenOnlyWhenChanged) {
  writeConf("[rig]\naddress=radio.lan:4532\n");
  settings::CommandLine options{"127.0.0.1:4600", std::nullopt};
  settings::Settings start;
  // The program is opened here without loadSettings, so the test supplies both halves itself:
  // start holds the address in force, options tells the window that it came from the command line.
  start.radio.rig = radio::Endpoint{"127.0.0.1", 4600};
  openProgram(start, options);
  f9();
  EXPECT_EQ(w().rigAddress.text(), "127.0.0.1:4600");
  EXPECT_NE(w().commandLineNote.caption().find("--rig 127.0.0.1:4600"), std::string::npos);
  // A change elsewhere, so that Save has something new to write while the rig box stays untouched.
  fill(w().speed, "28");
  save();
  ASSERT_FALSE(w().visible()) << w().problem.caption();
  std::string problem;
  settings::Values file = settings::readSettingsFile(files, conf, &problem);
  EXPECT_EQ(file.at("rig/address"), "radio.lan:4532");
  EXPECT_EQ(file.at("keyer/wpm"), "28");
  // Still the command line's in force.
  EXPECT_EQ(link->settings().rig, (radio::Endpoint{"127.0.0.1", 4600}));
  // Changed in the window, it is the file's.
  f9();
  fill(w().rigAddress, "127.0.0.1:4601");
  save();
  ASSERT_FALSE(w().visible()) << w().problem.caption();
  EXPECT_EQ(settings::readSettingsFile(files, conf, &problem).at("rig/address"), "127.0.0.1:4601");
  f9();
  // The address shown is now the file's own, so the note no longer names an option.
  EXPECT_EQ(w().commandLineNote.caption(), "");
  // Saved once more unchanged, it stays written.
  save();
  // Unchanged here must not be taken for still the command line's, or this Save would lose 4601.
  EXPECT_EQ(settings::readSettingsFile(files, conf, &problem).at("rig/address"), "127.0.0.1:4601");
}

// "Try" with Hamlib's dummy rig and the real cwdaemon, and with nothing there.
TEST_F(SettingsSaveTest, TryReadsTheRigsFrequencyKeysEAndSaysWhenNothingAnswers) {
  quint16 rigPort = freeTcpPort(), keyerPort = freeUdpPort();
  Rigctld rigctld;
  rigctld.start(rigPort);
  // Set in Hz: 14 025 000 is what the window must show as 14025.00 kHz.
  rigctld.setFrequency(14'025'000);
  Cwdaemon cwdaemon;
  cwdaemon.start(keyerPort);
  openProgram();
  f9();
  auto tryAndWait = [&](tk::Button& button) {
    // "...": still trying; a bad address is answered at once.
    app().click(button);
    // Waits up to 8 seconds while events run, since the answer comes from another process. EXPECT
    // rather than ASSERT, because the lambda returns a value and ASSERT can only leave a void
    // function.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().tried.caption().ends_with("..."); }, 8000)) << w().tried.caption();
    return w().tried.caption();
  };
  fill(w().rigAddress, "127.0.0.1:" + std::to_string(rigPort));
  EXPECT_EQ(tryAndWait(w().rigTry), "Rig: Rig 14025.00 kHz.");
  app().selectItem(w().keyerChoice, 1);
  fill(w().keyerAddress, "127.0.0.1:" + std::to_string(keyerPort));
  EXPECT_EQ(tryAndWait(w().keyerTry), "Keyer: cwdaemon at 127.0.0.1:" + std::to_string(keyerPort) + " keyed E.");
  // cwdaemon is spoken to over UDP, where sending proves no arrival. Its own record has to show
  // the E, and exactly once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cwdaemon.textRequests() == std::vector<std::string>{"E"}; }, 3000));
  app().selectItem(w().keyerChoice, 2);
  // The rig's address is taken from its box as typed, still unsaved.
  EXPECT_EQ(tryAndWait(w().keyerTry), "Keyer: the rig at 127.0.0.1:" + std::to_string(rigPort) + " keyed E.");
  // Nothing tried was saved or put in force.
  EXPECT_FALSE(link->settings().rig);
  EXPECT_EQ(file(), "(none)");

  rigctld.kill();
  // The address is good but nobody answers any more; the next case is an address that cannot be
  // parsed. The two must read differently.
  EXPECT_EQ(tryAndWait(w().rigTry), "Rig: rig not reached at 127.0.0.1:" + std::to_string(rigPort) + ".");
  fill(w().rigAddress, "no address");
  EXPECT_EQ(tryAndWait(w().rigTry), "Rig: \"no address\" not HOST:PORT.");
}

TEST_F(SettingsSaveTest, BadValuesAreRefusedWithTheReasonAndNothingIsWrittenOrApplied) {
  const struct {
    const char* name;
    // Each edit ends by filling the box with the bad value, so the focus it leaves names the box
    // that Save has to return to.
    std::function<void()> edit;
    const char* shown;
  } cases[] = {
      {"speed too high", [this] { fill(w().speed, "61"); },
       "Speed \"61\": not a whole number from 4 to 60. Nothing saved."},
      {"speed not a number", [this] { fill(w().speed, "fast"); },
       "Speed \"fast\": not a whole number from 4 to 60. Nothing saved."},
      {"rst", [this] { fill(w().rst, "600"); },
       "RST \"600\": not a CW report such as 599. Nothing saved."},
      {"unknown name", [this] { fill(*w().messages[2], "TU {her}"); },
       "F3 \"TU {her}\": holds a name in braces other than {mycall}, {call}, {rst}, {nr} and {suffix}. Nothing saved."},
      {"rig address", [this] { fill(w().rigAddress, "host:99999"); },
       "Rig \"host:99999\": not HOST:PORT. Nothing saved."},
      {"cwdaemon address", [this] {
         // cwdaemon has to be chosen first, so that its address is in use and gets checked.
         app().selectItem(w().keyerChoice, 1);
         fill(w().keyerAddress, "a b");
       }, "cwdaemon at \"a b\": not HOST:PORT. Nothing saved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a file, none may be made; with one, its bytes must stay. Both are covered by
    // comparing file() before and after.
    for (bool existing : {false, true}) {
      QFile::remove(conf);
      if (existing) writeConf("[keyer]\nwpm=22\n");
      QByteArray before = file();
      openProgram();
      f9();
      c.edit();
      tk::Control* edited = focused();
      save();
      EXPECT_TRUE(w().visible());
      EXPECT_EQ(w().problem.caption(), c.shown);
      // After the refusal the operator stands in the box at fault again, not on the Save button.
      EXPECT_EQ(focused(), edited);
      EXPECT_EQ(file(), before);
      // openProgram was given no settings, so the program runs at the default 24, not the file's
      // 22. A changed number here would mean the refused values were applied.
      EXPECT_EQ(link->settings().wpm, 24);
      // No keyer was set at the start, so a visible status would mean that one had been put in
      // force.
      EXPECT_FALSE(f2().keyerStatus.visible());
    }
  }
}

TEST_F(SettingsSaveTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
  const struct {
    const char* name;
    std::function<void()> make;
    const char* shown;
  } cases[] = {
      {"fifo", [this] {
         QDir().mkpath(home.path() + "/Ravnik");
         ASSERT_EQ(mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
       }, "Nothing saved: not a regular file"},
      {"folder", [this] { ASSERT_TRUE(QDir().mkpath(conf)); }, "Nothing saved: not a regular file"},
      {"unreadable", [this] {
         writeConf("[keyer]\nwpm=22\n; mine\n");
         files.failOn(tk::FileSystem::Op::Read, EACCES, "ravnik.conf");
       }, "Nothing saved: File access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away what the case before left under the same name; a FIFO there would keep the
    // folder from being made. The home folder goes too and is made again.
    QDir(home.path()).removeRecursively();
    QDir().mkpath(home.path());
    c.make();
    openProgram();
    f9();
    fill(w().speed, "30");
    save();
    EXPECT_TRUE(w().visible());
    EXPECT_EQ(w().problem.caption(), c.shown);
    EXPECT_EQ(link->settings().wpm, 24);
    // Only this case has a regular file whose bytes can be compared; the other two must not have
    // turned into one. The listing below asks for System entries as well, as QDir leaves a FIFO
    // out without them.
    bool unreadable = std::string(c.name) == "unreadable";
    if (unreadable)
      EXPECT_EQ(file(), "[keyer]\nwpm=22\n; mine\n");
    else
      EXPECT_FALSE(QFileInfo(conf).isFile());
    // Nothing beside it either.
    EXPECT_EQ(QDir(home.path() + "/Ravnik").entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"ravnik.conf"});
  }
}

TEST_F(SettingsSaveTest, OtherSettingsOfTheFileStayAndTheNewOnesAreInForceAtOnce) {
  // The file already has the groups rig, other and tour. Keys in these are replaced where they
  // stand, while cluster, editor, keyer and station are missing and follow at the end, in
  // alphabetical order.
  writeConf("; mine\n[rig]\naddress=localhost:4533\n[other]\nkept=1\n[tour]\ncallsigns=/nowhere\n");
  const QString list = home.path() + "/calls.txt";
  {
    // The block closes the file, so the calls are on disk before the tour window reads them.
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Q1ABC\nQ1ABD\n");
  }
  // The rig is left unset although the file names localhost:4533. The window therefore shows no
  // address, and Save empties the file's.
  settings::Settings start;
  start.callsigns = "/nowhere";
  openProgram(start);
  // The tour window gets the missing list directly, so that the failure is on show first and the
  // caption after Save can only come from the new path.
  p().tourWindow.setCallList(start.callsigns);
  app().functionKey(f2(), 12);
  EXPECT_EQ(p().tourWindow.callListText.caption(), "No callsign list: File not found");
  f9();
  app().selectItem(w().keyerChoice, 1);
  fill(w().keyerAddress, "127.0.0.1:6790");
  fill(w().speed, "36");
  fill(w().callsigns, list.toStdString());
  save();
  ASSERT_FALSE(w().visible()) << w().problem.caption();
  // Comments and other groups as they were, each key once, in one write.
  EXPECT_EQ(file().toStdString(), "; mine\n"
                                  "[rig]\n"
                                  "address=\n"  // the window said none
                                  "[other]\n"
                                  "kept=1\n"
                                  "[tour]\n"
                                  "callsigns=" + list.toStdString() + "\n"
                                  "\n"
                                  "[cluster]\n"
                                  "address=\n"
                                  "login=\n"
                                  "max_age=30\n"
                                  "\n"
                                  "[editor]\n"
                                  "fixed_font=false\n"
                                  "\n"
                                  "[keyer]\n"
                                  "address=127.0.0.1:6790\n"
                                  "cut_numbers=false\n"
                                  "esm=false\n"
                                  "f1=CQ KORVANE {mycall} {mycall} TEST\n"
                                  "f2={rst} {nr} {suffix}\n"
                                  "f3=TU\n"
                                  "f4={mycall}\n"
                                  "f5={call}\n"
                                  "f6=\n"
                                  "f7=\n"
                                  "f8=\n"
                                  "rst=599\n"
                                  "wpm=36\n"
                                  "\n"
                                  "[station]\n"
                                  "address=\"PO Box 0, Sample Town\"\n"
                                  "callsign=Q3AAA\n"
                                  "location=aa00aa\n"
                                  "name=A. Sample\n"
                                  "soapbox1=\" E-mail: none\"\n"
                                  "soapbox2=\" 5 W, wire antenna\"\n");
  // The file is replaced without leaving a backup or a half-written copy beside it.
  EXPECT_EQ(QDir(home.path() + "/Ravnik").entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"ravnik.conf"});
  EXPECT_EQ(link->settings().keyer, (radio::Endpoint{"127.0.0.1", 6790}));
  EXPECT_EQ(link->settings().wpm, 36);
  EXPECT_TRUE(f2().keyerStatus.visible());
  EXPECT_EQ(f2().keyerStatus.caption(), "CW 36 WPM");
  // The tour window, open, read the new list at once.
  EXPECT_EQ(p().tourWindow.callListText.caption(), "Callsign list: 2 calls, calls.txt");
  app().setFocus(f2().Call);
  // The calls are matched by a part from their middle: "1AB" is in both Q1ABC and Q1ABD. This
  // shows that the list itself was loaded, not just its caption changed.
  type("1AB");
  EXPECT_EQ(p().tourWindow.partialList.items(), (std::vector<tk::Text>{"Q1ABC", "Q1ABD"}));
}

TEST_F(SettingsSaveTest, StationDataReachTheStationWindowOnlyBeforeGenerate) {
  for (bool generated : {false, true}) {
    SCOPED_TRACE(generated ? "after Generate" : "before Generate");
    QFile::remove(conf);
    // Taken down in the reverse of the order they are built in below: the settings link refers to
    // the link, the link to the view, and the view to the program. Any other order would leave one
    // of them referring to something already destroyed.
    settingsLink.reset();
    link.reset();
    view.reset();
    program.reset();
    // The log folder goes as well, so that "Generate " does not meet a log of that callsign left
    // from before.
    std::filesystem::remove_all(logFolder("Q3AAA"));
    start();
    view = std::make_unique<view::ProgramView>(p());
    link = std::make_unique<radio::StationLink>(*view, radio::Settings{});
    settingsLink = std::make_unique<SettingsLink>(p(), *link, files, conf);
    // Button1 is "Generate ". From then on the station window's data belong to the log made with
    // them, and Save must leave them as they are.
    if (generated) app().click(f1().Button1);
    w().open();
    fill(*w().stationBoxes[0], "Q7XYZ");
    fill(*w().stationBoxes[2], tk::fromUtf8("Иван"));
    save();
    ASSERT_FALSE(w().visible()) << w().problem.caption();
    EXPECT_EQ(f1().Edit1.text(), generated ? "Q3AAA" : "Q7XYZ");
    EXPECT_EQ(f1().Edit2.text(), generated ? "A. Sample" : tk::fromUtf8("Иван"));
    // The file gets the new callsign in both rounds; only the station window treats them
    // differently.
    EXPECT_TRUE(file().contains("callsign=Q7XYZ\n"));
    // The next opening shows what was saved, not the data of the star
    w().open();
    EXPECT_EQ(w().stationBoxes[0]->text(), "Q7XYZ");
    w().close();
  }
}

}  // namespace

namespace {

// "Generate " over a settings file the start ignores: the file stays as it
// was, and the operator learns that the station data were not kept.
TEST_F(SettingsSaveTest, GenerateSaysWhenTheStationDataWereNotKept) {
  // The last line has no equals sign, which makes the whole file no INI file, the good rig address
  // included.
  writeConf("[rig]\naddress = x\nnot a setting\n");
  start();
  view = std::make_unique<view::ProgramView>(p());
  link = std::make_unique<radio::StationLink>(*view, radio::Settings{});
  settingsLink = std::make_unique<SettingsLink>(p(), *link, files, conf);
  // Keeps what is written to standard error out of the test's output. The text is dropped, as the
  // dialog is what the operator sees.
  testing::internal::CaptureStderr();
  app().click(f1().Button1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dialogs.last(), "The station data were not kept: " + conf.toStdString() + ": not an INI file.");
  EXPECT_EQ(file(), QByteArray("[rig]\naddress = x\nnot a setting\n"));
  // Failing to keep the data does not stop "Generate ": the QSO window opens all the same.
  EXPECT_TRUE(f2().visible());
}

}  // namespace

// The window edits no cluster setting: saving it keeps the cluster link as
// it is, connected, and the file's [cluster] group as it was.
// The cluster set in the window: unchanged, its link stays connected;
// changed, the link goes to the new address at once; a bad one is refused.
TEST_F(SettingsSaveTest, TheClusterIsSetInTheWindowAndInForceAtOnce) {
  // Two servers, so that a connection kept and a connection moved can be told apart by which one
  // counts it. Listening without a port number takes any free one.
  QTcpServer cluster, other;
  ASSERT_TRUE(cluster.listen(QHostAddress::LocalHost));
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
  int connections = 0, otherConnections = 0;
  // One signal may stand for several waiting connections. nextPendingConnection gives null when
  // none is left, so the loop counts each once.
  QObject::connect(&cluster, &QTcpServer::newConnection, [&] {
    while (cluster.nextPendingConnection()) ++connections;
  });
  QObject::connect(&other, &QTcpServer::newConnection, [&] {
    while (other.nextPendingConnection()) ++otherConnections;
  });
  const std::string address = "127.0.0.1:" + std::to_string(cluster.serverPort());
  writeConf(QByteArray("[cluster]\naddress=") + address.c_str() + "\nmax_age=10\n");
  settings::Settings start;
  start.radio.cluster = radio::Endpoint{"127.0.0.1", cluster.serverPort()};
  start.radio.clusterMaxAge = 10;
  openProgram(start);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connections == 1; }, 5000));
  f9();
  EXPECT_EQ(w().clusterAddress.text(), tk::fromUtf8(address));
  EXPECT_EQ(w().clusterLogin.text(), "");
  fill(w().speed, "30");
  save();
  ASSERT_FALSE(w().visible()) << w().problem.caption();
  EXPECT_TRUE(file().contains(("address=" + address + "\n").c_str())) << file().toStdString();
  EXPECT_TRUE(file().contains("max_age=10\n")) << file().toStdString();
  EXPECT_EQ(link->settings().cluster, start.radio.cluster);
  // The band map holds sixty times the file's number: 10 gives 600.
  EXPECT_EQ(p().bandMap.maxAge(), 600);
  // A link wrongly opened anew would connect only once events run, so they get 300 ms before the
  // count is checked again.
  QTest::qWait(300);
  EXPECT_EQ(connections, 1);

  f9();
  fill(w().clusterAddress, "a b");
  save();
  EXPECT_EQ(w().problem.caption(), "DX cluster \"a b\": not HOST:PORT. Nothing saved.");
  // The window is still open after the refusal, so the good address is typed without another F9.
  EXPECT_EQ(focused(), &w().clusterAddress);
  const std::string moved = "127.0.0.1:" + std::to_string(other.serverPort());
  fill(w().clusterAddress, moved);
  fill(w().clusterLogin, "q3aaa/p");
  save();
  ASSERT_FALSE(w().visible()) << w().problem.caption();
  // Connecting takes turns of the event loop, so the new server is waited for, up to 5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return otherConnections == 1; }, 5000));
  EXPECT_TRUE(file().contains(("address=" + moved + "\n").c_str())) << file().toStdString();
  // Typed in small letters, in force in capitals.
  EXPECT_EQ(link->settings().clusterLogin, "Q3AAA/P");
}
