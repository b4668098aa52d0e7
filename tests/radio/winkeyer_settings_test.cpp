// SPDX-License-Identifier: GPL-3.0-or-later
// The Winkeyer in the settings: a device path as the keyer address, the
// settings window's list of serial ports, and the ports the system names.
#include <QDir>
#include <QFile>

#include "daemons.h"
#include "emulator.h"
#include "radio/links.h"
#include "radio/rules.h"
#include "settings/settings.h"

using namespace testing_support;

namespace {

TEST(WinkeyerSettings, ADevicePathIsAWinkeyerWithItsToneAndPttTiming) {
  const settings::Values file = {{"keyer/address", " /dev/ttyUSB0 "}, {"keyer/sidetone", "700"},
                              {"keyer/ptt_lead", "40"}, {"keyer/ptt_tail", "2500"}};
  settings::Loaded l = settings::parseSettings(file, {}, "ravnik.conf");
  EXPECT_TRUE(l.problems.empty()) << l.problems.front();
  EXPECT_EQ(l.settings.radio.winkeyer, "/dev/ttyUSB0");
  EXPECT_FALSE(l.settings.radio.keyer);
  EXPECT_EQ(l.settings.radio.sidetoneHz, 700);
  EXPECT_EQ(l.settings.radio.pttLeadMs, 40);
  EXPECT_EQ(l.settings.radio.pttTailMs, 2500);
  // Not chosen: the device keeps its own.
  l = settings::parseSettings({{"keyer/address", "/dev/ttyACM0"}}, {}, "ravnik.conf");
  EXPECT_FALSE(l.settings.radio.sidetoneHz || l.settings.radio.pttLeadMs || l.settings.radio.pttTailMs);
  // The command line over the file.
  l = settings::parseSettings(file, {std::nullopt, "/dev/serial/by-id/usb-K1EL-if00"}, "ravnik.conf");
  EXPECT_EQ(l.settings.radio.winkeyer, "/dev/serial/by-id/usb-K1EL-if00");
  l = settings::parseSettings(file, {std::nullopt, "127.0.0.1:6789"}, "ravnik.conf");
  EXPECT_EQ(l.settings.radio.winkeyer, "");
  EXPECT_TRUE(l.settings.radio.keyer);

  const struct {
    const char* key;
    const char* value;
  } bad[] = {{"keyer/sidetone", "300"}, {"keyer/sidetone", "loud"}, {"keyer/ptt_lead", "-1"}, {"keyer/ptt_tail", "2501"}};
  for (const auto& b : bad) {
    l = settings::parseSettings({{"keyer/address", "/dev/ttyUSB0"}, {b.key, b.value}}, {}, "ravnik.conf");
    EXPECT_EQ(l.settings.radio.winkeyer, "") << b.key << " " << b.value;
    ASSERT_EQ(l.bad.size(), 1u);
    EXPECT_EQ(l.bad[0].key, b.key);
  }
}

TEST(WinkeyerSettings, TheLastingNamesComeFirstWithTheirNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // By name, whatever order they were made in.
  for (const char* name : {"usb-K1EL_WinKeyer3_B2-if00-port0", "usb-FTDI_FT232R_USB_UART_A10-if00-port0"})
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.path() + "/" + name));
  std::vector<SettingsWindow::SerialPort> ports = radio::builtin::serialPorts(dir.path());
  ASSERT_GE(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "usb-FTDI_FT232R_USB_UART_A10-if00-port0");
  EXPECT_EQ(ports[0].path, (dir.path() + "/usb-FTDI_FT232R_USB_UART_A10-if00-port0").toStdString());
  EXPECT_EQ(ports[1].name, "usb-K1EL_WinKeyer3_B2-if00-port0");
  for (size_t i = 2; i < ports.size(); ++i) EXPECT_TRUE(ports[i].path.starts_with("/dev/")) << ports[i].path;
  EXPECT_TRUE(radio::builtin::serialPorts(dir.path() + "/missing").size() == ports.size() - 2);
}

class WinkeyerSettingsWindowTest : public SettingsLinkTest {};

TEST_F(WinkeyerSettingsWindowTest, TheKeyerListOffersThePortsFoundAndWritesThePath) {
  writeConf("[keyer]\nsidetone = 600\nptt_tail = 30\n");
  settings::Settings s;
  s.radio.sidetoneHz = 600;
  s.radio.pttTailMs = 30;
  openProgram(s);
  const std::string byId = "/dev/serial/by-id/usb-K1EL_WinKeyer3_B2-if00-port0";
  w().serialPorts = [&] {
    return std::vector<SettingsWindow::SerialPort>{{byId, "usb-K1EL_WinKeyer3_B2-if00-port0"},
                                                   {"/dev/ttyS0", "ttyS0"}};
  };
  w().open();
  std::vector<tk::Text> items{"none", "cwdaemon", "the rig (rigctld)", "Winkeyer on usb-K1EL_WinKeyer3_B2-if00-port0",
                              "Winkeyer on ttyS0"};
  EXPECT_EQ(w().keyerChoice.items(), items);
  EXPECT_EQ(w().keyerChoice.itemIndex(), 0);
  app().selectItem(w().keyerChoice, 3);
  w().save();
  EXPECT_FALSE(w().visible()) << tk::toUtf8(w().problem.caption());
  QByteArray conf = file();
  EXPECT_TRUE(conf.contains(("address=" + byId + "\n").c_str())) << conf.toStdString();
  // The settings without a box in the window stay as they were.
  EXPECT_TRUE(conf.contains("sidetone=600\n")) << conf.toStdString();
  EXPECT_TRUE(conf.contains("ptt_tail=30\n")) << conf.toStdString();
  EXPECT_EQ(link->settings().winkeyer, byId);
  EXPECT_EQ(link->settings().sidetoneHz, 600);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM, Winkeyer not reached"; }, 3000))
      << label(f2().keyerStatus);

  // Opened again: the port in force is the one selected; one no longer
  // found is still offered.
  w().open();
  EXPECT_EQ(w().keyerChoice.itemIndex(), 3);
  w().hide();
  w().serialPorts = [] { return std::vector<SettingsWindow::SerialPort>{}; };
  w().open();
  ASSERT_EQ(w().keyerChoice.items().size(), 4u);
  EXPECT_EQ(w().keyerChoice.items()[3], "Winkeyer on " + byId + ", not found now");
  EXPECT_EQ(w().keyerChoice.itemIndex(), 3);
  EXPECT_EQ(w().values().at("keyer/address"), byId);
  app().selectItem(w().keyerChoice, 0);
  EXPECT_EQ(w().values().at("keyer/address"), "");
}

// "Try" opens the device for a moment; once the Winkeyer is in force its
// port is held, and the try goes through the link that holds it.
TEST_F(WinkeyerSettingsWindowTest, TryKeysEThroughTheDeviceOrTheLinkInForce) {
  wkemu::Emulator device;
  const std::string path = device.path();
  openProgram();
  w().serialPorts = [&] { return std::vector<SettingsWindow::SerialPort>{{path, "pts"}}; };
  w().open();
  app().selectItem(w().keyerChoice, 3);
  auto tryAndWait = [&] {
    app().click(w().keyerTry);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().tried.caption().ends_with("..."); }, 5000));
    return tk::toUtf8(w().tried.caption());
  };
  const std::string took = "Keyer: Winkeyer v31 at " + path + " took E.";
  EXPECT_EQ(tryAndWait(), took);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device.received() == "E"; }, 3000)) << device.received();
  // Let go after it: the port is free for the keyer in force.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !device.hostMode(); }, 5000));
  EXPECT_EQ(file(), "(none)");

  w().save();
  ASSERT_FALSE(w().visible()) << tk::toUtf8(w().problem.caption());
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM, Winkeyer v31"; }, 5000))
      << label(f2().keyerStatus);
  w().open();
  ASSERT_EQ(w().keyerChoice.itemIndex(), 3);
  EXPECT_EQ(tryAndWait(), took);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device.received() == "EE"; }, 3000)) << device.received();
  EXPECT_TRUE(device.hostMode());

  // Gone: said so, within the try's time.
  device.vanish();
  EXPECT_TRUE(QTest::qWaitFor([&] { return label(f2().keyerStatus) == "CW 24 WPM, Winkeyer not reached"; }, 5000));
  EXPECT_EQ(tryAndWait(), "Keyer: Winkeyer not reached at " + path + ".");
}

}  // namespace
