// SPDX-License-Identifier: GPL-3.0-or-later
// Where "Generate " puts the log: beside a program of its own, else in the
// documents folder, else in the data folder. The test script runs these again
// as an unprivileged user, for whom a read-only folder really is one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kDate = "_04.03.2012";
const std::string kContact = "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ";

class LogLocationTest : public ProgramTest {
 protected:
  LogLocationTest() : home(makeTempDir()) {}
  ~LogLocationTest() override {
    // A test that stopped early may have left folders read-only.
    for (const std::string& root : {dir, home}) {
      std::error_code ignored;
      fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
      for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
           it.increment(ignored))
        if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(home);
  }
  // "Generate " with the default station data, from a fresh start.
  void generateHere() {
    program.reset();
    dialogs.shown.clear();
    start();
    app().click(f1().Button1);
  }
  void recordContact() {
    type("q1bcd\r599\r5\rxyz\r599\r");
    press(Enter);
  }
  static bool isEmptyFolder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

  std::string home;
};

TEST_F(LogLocationTest, InstalledLocationsAreNeverUsedForLogs) {
  struct Case {
    const char* folder;
    const char* installed;
    bool expected;
  } cases[] = {
      {"/usr/bin", "/usr/local/bin", true},      {"/usr/local/bin", "/usr/local/bin", true},
      {"/usr", "/usr/local/bin", true},          {"/opt/ravnik/bin", "/usr/local/bin", true},
      {"/bin", "/usr/local/bin", true},          {"/home/op/prefix/bin", "/home/op/prefix/bin", true},
      {"/home/op/prefix/bin", "/home/op/prefix/bin/", true},
      {"/home/op/prefix/bin2", "/home/op/prefix/bin", false},
      {"/home/op/ravnik", "/usr/local/bin", false}, {"/usr2/ravnik", "/usr/local/bin", false},
      {"/binaries", "/usr/local/bin", false},    {"/home/op/ravnik", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(installedLocation(tk::Path::native(c.folder), tk::Path::native(c.installed)), c.expected)
        << c.folder << " with the program installed in " << c.installed;
}

// Places that cannot be made even by root: a folder below a regular file.
TEST_F(LogLocationTest, TheFirstPlaceThatCanBeMadeGetsTheLog) {
  const std::string blocker = home + "/file";
  writeFile(blocker, "not a folder");
  struct Case {
    const char* name;
    bool installedHere;
    std::string documents, data;
    std::string root;  // "" when no place can be made
  } cases[] = {
      {"beside a program of its own", false, home + "/Documents", home + "/share", dir},
      {"installed: documents, parents made", true, home + "/a/b/Documents", home + "/share", home + "/a/b/Documents/Ravnik"},
      {"documents cannot be made: data folder", true, blocker + "/Documents", home + "/.local/share",
       home + "/.local/share/Ravnik"},
      {"no documents folder known: data folder", true, "", home + "/.local/share", home + "/.local/share/Ravnik"},
      {"nothing can be made", true, blocker + "/Documents", blocker + "/share", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.installed = c.installedHere ? dir : "/usr/local/bin";
    platform.documents = c.documents;
    platform.data = c.data;
    generateHere();
    if (c.root.empty()) {
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Invalid filename."});
      EXPECT_TRUE(fs::is_empty(dir));
      EXPECT_TRUE(f2().visible());
      continue;
    }
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
    const std::string folder = c.root + "/Q3AAA" + kDate;
    EXPECT_EQ(f1().Edit6.text(), folder);
    EXPECT_EQ(readFile(folder + "/Q3AAA.cbr"), kExampleHeader);
    EXPECT_EQ(readFile(folder + "/AGN_QSO.txt"), "");
    if (c.installedHere) {
      EXPECT_TRUE(fs::is_empty(dir)) << "wrote beside an installed program";
    }
    fs::remove_all(folder);
  }
}

TEST_F(LogLocationTest, ReadOnlyFoldersOnTheRealFileSystem) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write everywhere; the test script runs this unprivileged";
  // A fresh account: no Documents folder yet; the program's folder is
  // read-only as an installed one is.
  platform.documents = home + "/Documents";
  platform.data = home + "/.local/share";
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  generateHere();
  ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  const std::string inDocuments = home + "/Documents/Ravnik/Q3AAA" + kDate;
  EXPECT_EQ(f1().Edit6.text(), inDocuments);
  recordContact();
  EXPECT_EQ(readFile(inDocuments + "/Q3AAA.cbr"), kExampleHeader + kContact);
  EXPECT_TRUE(isEmptyFolder(dir));

  // Documents/Ravnik read-only too: the data folder takes the log.
  fs::permissions(home + "/Documents/Ravnik", fs::perms::owner_write, fs::perm_options::remove);
  generateHere();
  ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
  const std::string inData = home + "/.local/share/Ravnik/Q3AAA" + kDate;
  EXPECT_EQ(f1().Edit6.text(), inData);
  EXPECT_EQ(readFile(inData + "/Q3AAA.cbr"), kExampleHeader);
  fs::permissions(home + "/Documents/Ravnik", fs::perms::owner_write, fs::perm_options::add);

  // Home itself read-only, nothing made yet: no place at all.
  fs::remove_all(home + "/Documents");
  fs::remove_all(home + "/.local");
  fs::permissions(home, fs::perms::owner_write, fs::perm_options::remove);
  generateHere();
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Invalid filename."});
  EXPECT_TRUE(isEmptyFolder(home));
}

// Folder names outside code page 1251 show as '?', but the files go to the
// real folder, and the rest of the program finds them there.
TEST_F(LogLocationTest, FolderNamesOutsideTheCodePageKeepEveryByte) {
  struct Case {
    const char* name;
    std::string programFolder, documents;
    std::string root, shown;
  } cases[] = {
      {"beside the program", dir + "/Журнал é 漢字", "", dir + "/Журнал é 漢字", dir + "/" + cp("Журнал") + " ? ??"},
      {"in documents", dir + "/bin", home + "/Dokumente ü/文書", home + "/Dokumente ü/文書/Ravnik",
       home + "/Dokumente ?/?" "?/Ravnik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.programFolder);
    platform.exeDir = c.programFolder;
    platform.installed = dir + "/bin";
    platform.documents = c.documents;
    generateHere();
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].text;
    EXPECT_EQ(f1().Edit6.text(), c.shown + "/Q3AAA" + kDate);
    recordContact();
    const fs::path folder = fs::path(c.root) / ("Q3AAA" + kDate);
    std::ifstream report(folder / "Q3AAA.cbr", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(report), {}), kExampleHeader + kContact);
    EXPECT_TRUE(fs::is_regular_file(folder / "AGN_QSO.txt"));
    EXPECT_GT(fs::file_size(folder / "AGN_QSO.txt"), 0u);
    app().click(f2().Button2);  // the editor loads the report
    EXPECT_TRUE(f3().Memo1.text().starts_with("START-OF-LOG: 2.0\r\n")) << f3().Memo1.text();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Band?"});
    EXPECT_FALSE(fs::exists(tk::toUtf8(c.shown))) << "a folder named with '?' was made";
  }
}

// The loop that looks for a free folder name once spun forever when a NUL
// cut its paths short onto an existing file.
TEST_F(LogLocationTest, ANulInTheCallsignIsRefusedNeverCutShort) {
  writeFile(dir + "/Q3", "a file named like the callsign before its NUL");
  start();
  f1().Edit1.setText(std::string("q3\0aaa", 6));
  app().click(f1().Button1);
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Invalid filename."});
  EXPECT_EQ(readFile(dir + "/Q3"), "a file named like the callsign before its NUL");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

}  // namespace
