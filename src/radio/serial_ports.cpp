// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include "radio/links.h"

namespace radio {

// Lists the lasting names first and notes the device behind each, then adds the ports Qt finds
// that no name led to. Without the `byId` directory, just Qt's ports are listed.
std::vector<SettingsWindow::SerialPort> builtin::serialPorts(const QString& byId) {
  std::vector<SettingsWindow::SerialPort> ports;
  QSet<QString> named;  // the devices the names lead to
  // The entries are links to device files, which QDir lists only with System.
  const QFileInfoList links = QDir(byId).entryInfoList(QDir::Files | QDir::System, QDir::Name);
  for (const QFileInfo& link : links) {
    ports.push_back({QFile::encodeName(link.absoluteFilePath()).toStdString(), link.fileName().toStdString()});
    named.insert(link.canonicalFilePath());
  }
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    // Compared by resolved path, so an adapter listed by name does not appear again as, say,
    // /dev/ttyUSB0.
    if (named.contains(QFileInfo(info.systemLocation()).canonicalFilePath())) continue;
    QString name = info.portName();
    if (!info.description().isEmpty()) name += QStringLiteral(", ") + info.description();
    ports.push_back({QFile::encodeName(info.systemLocation()).toStdString(), name.toStdString()});
  }
  return ports;
}

}  // namespace radio
