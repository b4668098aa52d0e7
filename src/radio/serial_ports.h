// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports a Winkeyer may be on, for the settings window's list.
#include <QString>
#include <vector>

#include "settings/settings_window.h"

namespace radio {

// The names in `byId` first (the system's lasting names, by the adapter's
// maker and serial number), then each other port the system has, by its
// device and description.
std::vector<SettingsWindow::SerialPort> serialPorts(const QString& byId = QStringLiteral("/dev/serial/by-id"));

}  // namespace radio
