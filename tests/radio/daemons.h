// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real rigctld and cwdaemon on free local ports, and a program with its
// Qt view and the station link, for tests on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <vector>

#include "../model/harness.h"
#include "radio/station_link.h"
#include "settings/settings_link.h"
#include "view/program_view.h"

namespace testing_support {

// A port nothing listens on now.
inline quint16 freeTcpPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  return probe.serverPort();
}

inline quint16 freeUdpPort() {
  QUdpSocket probe;
  EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  return probe.localPort();
}

// Whether something has bound this UDP port (cwdaemon binds all addresses).
inline bool udpBound(quint16 port) {
  const QByteArray hex = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile f(QString::fromLatin1(table));
    if (!f.open(QIODevice::ReadOnly)) continue;
    // "sl local_address rem_address ...": only the local address counts.
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.simplified().split(' ').value(1).endsWith(":" + hex)) return true;
  }
  return false;
}

// A daemon the test starts and kills by its own process id.
class Daemon {
 public:
  ~Daemon() { kill(); }
  void start(const QString& program, const QStringList& args) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(program, args);
    ASSERT_TRUE(process_->waitForStarted(5000)) << program.toStdString() << " is not installed (./test.sh installs it)";
  }
  void kill() {
    if (!process_) return;
    process_->kill();
    process_->waitForFinished(5000);
    process_.reset();
  }
  // Everything it printed so far.
  QByteArray output() {
    if (process_) output_ += process_->readAll();
    return output_;
  }

 private:
  std::unique_ptr<QProcess> process_;
  QByteArray output_;
};

// Hamlib's dummy rig behind rigctld.
class Rigctld : public Daemon {
 public:
  // Verbose, it names every command it runs, with its arguments.
  void start(quint16 port, bool verbose = false) {
    port_ = port;
    QStringList args{"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port)};
    if (verbose) args << "-vvvvv";
    Daemon::start(QStringLiteral("rigctld"), args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers(); }, 10000)) << "rigctld does not answer";
  }
  bool answers() {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port_);
    return s.waitForConnected(500);
  }
  // What an operator's turn of the dial does: rigctl sets the frequency.
  void setFrequency(long long hz) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("rigctl"), {"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(port_), "F",
                                                           QString::number(hz)}),
              0);
  }

 private:
  quint16 port_ = 0;
};

class Cwdaemon : public Daemon {
 public:
  // The null device and no sound: no hardware, the requests in its output.
  void start(quint16 port) {
    Daemon::start(QStringLiteral("cwdaemon"),
                  {"-n", "-d", "null", "-x", "n", "-y", "i", "-p", QString::number(port)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return udpBound(port); }, 10000)) << "cwdaemon did not bind its port";
  }
  // The texts it was asked to key, in the order they came.
  std::vector<std::string> textRequests() {
    std::vector<std::string> texts;
    const QByteArray prefix = "cwdaemon:II: request: \"";
    for (const QByteArray& line : output().split('\n'))
      if (line.startsWith(prefix) && line.endsWith('"'))
        texts.push_back(line.mid(prefix.size(), line.size() - prefix.size() - 1).toStdString());
    return texts;
  }
};

// A contest program in the Qt view, with the station link over it.
class LinkTest : public ProgramTest {
 protected:
  void TearDown() override {
    link.reset();
    view.reset();
  }
  void open(const radio::Settings& settings, radio::RigLink::Timing timing = {}) {
    link.reset();
    view.reset();
    if (program)
      regenerate();
    else
      generate();
    view = std::make_unique<view::ProgramView>(p());
    link = std::make_unique<radio::StationLink>(*view, settings, timing);
  }
  template <class W>
  W* widget(tk::Control& c) {
    return dynamic_cast<W*>(view->widget(&c));
  }
  // A key pressed wherever the focus is, as the operator does.
  void key(Qt::Key k) { QTest::keyClick(view->widget(focused()), k); }
  // Keys typed into the Qt widgets; '\r' is Enter.
  void typeKeys(const std::string& keys) {
    for (char ch : keys) {
      QWidget* target = view->widget(focused());
      ASSERT_NE(target, nullptr);
      if (ch == '\r')
        QTest::keyClick(target, Qt::Key_Return);
      else
        QTest::keyClick(target, ch);
    }
  }
  std::string label(tk::Label& l) { return widget<QLabel>(l)->text().toStdString(); }

  std::unique_ptr<view::ProgramView> view;
  std::unique_ptr<radio::StationLink> link;
};

// The station link with the settings window over it, writing a settings
// file of the test's own.
class SettingsLinkTest : public LinkTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    conf = home.path() + "/Ravnik/ravnik.conf";
  }
  void TearDown() override {
    settingsLink.reset();
    LinkTest::TearDown();
  }
  void openProgram(const settings::Settings& s = {}) {
    settingsLink.reset();
    open(s.radio);
    settingsLink = std::make_unique<SettingsLink>(p(), *link, files, conf, s);
  }
  SettingsWindow& w() { return p().settingsWindow; }
  // The settings file's bytes, "(none)" when there is none.
  QByteArray file() {
    QFile f(conf);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }
  void writeConf(const QByteArray& text) {
    QDir().mkpath(home.path() + "/Ravnik");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir home;
  QString conf;
  std::unique_ptr<SettingsLink> settingsLink;
};

}  // namespace testing_support
