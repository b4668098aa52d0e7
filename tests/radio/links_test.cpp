// SPDX-License-Identifier: GPL-3.0-or-later
// The links module as the program loads it: from beside the binary, whole,
// and only the one built with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "radio/links.h"

namespace {

// Built from the running binary's own folder, not the working directory, so the tests find the
// module wherever they are started from.
QString besideTests(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

TEST(LinksModule, TheModuleBesideTheProgramLoadsAndItsRigLinkReadsTheFrequency) {
  std::string error;
  const radio::Links* module = radio::loadLinks(besideTests("ravnik-links.so"), error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_STREQ(module->version, RAVNIK_VERSION);
  // The module's own code, not the copy linked into the tests.
  EXPECT_NE(module, &radio::builtin::links());
  // The entry points are compared as well as the tables: a table of the module's own could still
  // point at the functions linked into the tests.
  EXPECT_NE(module->rig, radio::builtin::links().rig);

  QTcpServer rigctld;
  ASSERT_TRUE(rigctld.listen(QHostAddress::LocalHost));
  // Any bytes that arrive get the same frequency line, whatever was asked, so the test depends on
  // the link reading replies and not on its exact question.
  QObject::connect(&rigctld, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = rigctld.nextPendingConnection();
    QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
      peer->readAll();
      peer->write("14025000\n");
    });
  });
  std::unique_ptr<radio::RigLink> rig = module->rig("127.0.0.1", rigctld.serverPort(), {100, 60'000, 100});
  std::optional<long long> hz;
  rig->onReport = [&](std::optional<long long> report) { hz = report; };
  // An empty optional equals no number, so the wait goes on through reports without a frequency
  // until 14025000 comes or ten seconds pass.
  EXPECT_TRUE(QTest::qWaitFor([&] { return hz == 14025000; }, 10000));

  QTemporaryDir byId;
  ASSERT_TRUE(byId.isValid());
  // A link to a device that exists stands for a plugged-in port. The name expected below is the
  // link's own, not that of its target.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), byId.path() + "/usb-K1EL_WinKeyer3_B2-if00-port0"));
  std::vector<SettingsWindow::SerialPort> ports = module->serialPorts(byId.path());
  ASSERT_FALSE(ports.empty());
  EXPECT_EQ(ports[0].name, "usb-K1EL_WinKeyer3_B2-if00-port0");
}

TEST(LinksModule, WhatCannotBeLoadedIsNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile text(dir.path() + "/ravnik-links.so");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a library\n");
  // Closing writes the buffered text out, so the loader meets a file with content that is no
  // library.
  text.close();
  const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
  // Without this check a missing Qt library would fail the last case for the wrong reason.
  ASSERT_TRUE(QFile::exists(core)) << core.toStdString();
  struct Case {
    QString file;
    std::string named;  // in the reason given
  } cases[] = {
      {dir.path() + "/missing.so", "missing.so"},
      {text.fileName(), "ravnik-links.so"},
      // A library, but not the module: it has no entry.
      {core, "is not the links module of Ravnik"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a reason left by the one before cannot satisfy the search.
    std::string error;
    EXPECT_EQ(radio::loadLinks(c.file, error), nullptr) << c.file.toStdString();
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
