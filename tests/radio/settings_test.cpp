// The settings file in the XDG config folder, read through QSettings.
#include "radio/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace radio {
namespace {

// Points XDG_CONFIG_HOME at a fresh temporary folder for each test and runs the settings reader on
// whatever write() puts there. SetUp has to come before any call of settingsPath(), because the
// expected path is built from that variable. The tests go through readSettingsFile for the raw
// values or loadSettings for the finished settings, capture standard error to see the problems
// reported, and use files() to show that reading leaves nothing extra behind.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  }
  // A variable that was unset comes back as an empty value, which the XDG rules treat like unset.
  void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }
  void write(const char* text) {
    // Opening a QFile does not create parent folders, so the folder has to exist first.
    QDir().mkpath(home.path() + "/Ravnik");
    QFile f(home.path() + "/Ravnik/ravnik.conf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Every file below the config folder.
  QStringList files() {
    QStringList all;
    // Folders are listed by their own names too, so an empty Ravnik folder would also show up.
    for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) all << f;
    for (const QString& f : QDir(home.path() + "/Ravnik").entryList(QDir::Files)) all << "Ravnik/" + f;
    return all;
  }
  QTemporaryDir home;
  QByteArray saved;
};

TEST_F(SettingsFileTest, TheFileIsTheIniFileInTheXdgConfigFolder) {
  EXPECT_EQ(settingsPath(), home.path() + "/Ravnik/ravnik.conf");
  write("; Ravnik\n"
        "[rig]\n"
        "address = localhost:4533\n"
        "[keyer]\n"
        "address = 127.0.0.1\n"
        "wpm = 28\n"
        "cut_numbers = true\n"
        "f6 = 5NN, TU\n"
        "f7 = \"QRL? {mycall}\"\n");
  std::string problem;
  Values values = readSettingsFile(settingsPath(), &problem);
  EXPECT_EQ(problem, "");
  // The unquoted comma in f6 must survive as one text, though QSettings splits such INI values
  // into lists; the quotes around f7 are dropped.
  EXPECT_EQ(values, (Values{{"rig/address", "localhost:4533"},
                            {"keyer/address", "127.0.0.1"},
                            {"keyer/wpm", "28"},
                            {"keyer/cut_numbers", "true"},
                            {"keyer/f6", "5NN, TU"},
                            {"keyer/f7", "QRL? {mycall}"}}));
  testing::internal::CaptureStderr();
  Settings s = loadSettings({"", std::nullopt});  // --rig "" turns the rig off
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(s.rig);
  // The file gives no port, so the default one is filled in.
  EXPECT_EQ(s.keyer, (Endpoint{"127.0.0.1", kKeyerPort}));
  EXPECT_EQ(s.wpm, 28);
  EXPECT_TRUE(s.cutNumbers);
  EXPECT_EQ(s.texts[0], "5NN, TU");
  EXPECT_EQ(files(), QStringList{"Ravnik"} << "Ravnik/ravnik.conf");
}

TEST_F(SettingsFileTest, ProblemsGoToStandardErrorAndTheirFeatureStaysOff) {
  write("[rig]\naddress = localhost:4533\n[keyer]\naddress = localhost\nwpm = fast\n");
  testing::internal::CaptureStderr();
  Settings s = loadSettings({});
  std::string path = settingsPath().toStdString();
  // One bad keyer value switches off the whole keyer, even with a good address, while the rig
  // stays on.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ravnik: " + path + ": keyer/wpm \"fast\": not a whole number from 4 to 60; CW keying stays off\n");
  EXPECT_TRUE(s.rig);
  EXPECT_FALSE(s.keyer);
}

TEST_F(SettingsFileTest, NoFileMeansNothingConfiguredAndNothingWritten) {
  testing::internal::CaptureStderr();
  Settings s = loadSettings({});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(s.rig);
  EXPECT_FALSE(s.keyer);
  EXPECT_EQ(files(), QStringList{});
}

}  // namespace
}  // namespace radio
