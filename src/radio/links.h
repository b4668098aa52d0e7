// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rig, keyer, Winkeyer and cluster links live in a module of their own,
// loaded when one is first opened: Qt's network and serial-port libraries
// (and what they pull in) cost nothing to an operator who uses none of them.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cluster/cluster_link.h"
#include "radio/keyer.h"
#include "radio/rig.h"
#include "radio/winkeyer_link.h"
#include "settings/settings_window.h"

namespace radio {

// What the module gives. Built with the program it belongs to: `version`
// says which.
struct Links {
  const char* version;
  std::unique_ptr<RigLink> (*rig)(QString host, quint16 port, RigLink::Timing timing);
  std::unique_ptr<Keyer> (*keyer)(const QString& host, quint16 port);
  std::unique_ptr<WinkeyerLink> (*winkeyer)(const QString& path, const winkeyer::Setup& setup);
  // `login` gives the callsign to log in with when the server asks.
  std::unique_ptr<cluster::ClusterLink> (*cluster)(QString host, quint16 port, std::function<std::string()> login,
                                                   cluster::ClusterLink::Timing timing);
  // The serial ports a Winkeyer may be on: the names in `byId` first (the
  // system's lasting names, by the adapter's maker and serial number), then
  // each other port the system has, by its device and description.
  std::vector<SettingsWindow::SerialPort> (*serialPorts)(const QString& byId);
};

// The links in force: the module beside the program (or where it is
// installed), loaded on the first call. A module that cannot be loaded is
// said once on the standard error; its links then never reach their peer,
// and the windows say so as for any peer not reached.
const Links& links();
// The module in `file`, or nothing with the reason in `error`.
const Links* loadLinks(const QString& file, std::string& error);
// Links built into this binary instead of the module's (the tests).
void useLinks(const Links& linked);

// The links themselves, as the module (or a test) builds them in.
namespace builtin {
std::unique_ptr<RigLink> rig(QString host, quint16 port, RigLink::Timing timing);
std::unique_ptr<Keyer> keyer(const QString& host, quint16 port);
std::unique_ptr<WinkeyerLink> winkeyer(const QString& path, const winkeyer::Setup& setup);
std::unique_ptr<cluster::ClusterLink> cluster(QString host, quint16 port, std::function<std::string()> login,
                                              cluster::ClusterLink::Timing timing);
std::vector<SettingsWindow::SerialPort> serialPorts(const QString& byId = QStringLiteral("/dev/serial/by-id"));
const Links& links();
}  // namespace builtin

}  // namespace radio
