#include "radio/settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>

namespace radio {

QString settingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ravnik/ravnik.conf");
}

Values readSettingsFile(const QString& path, std::string* problem) {
  QSettings file(path, QSettings::IniFormat);
  Values values;
  for (const QString& key : file.allKeys()) {
    QVariant v = file.value(key);
    // An unquoted value with commas is read as a list.
    QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    values[key.toStdString()] = text.toStdString();
  }
  if (file.status() == QSettings::FormatError && problem) *problem = "not an INI file; its settings are ignored";
  return file.status() == QSettings::NoError ? values : Values{};
}

Settings loadSettings(const CommandLine& options) {
  std::string path = settingsPath().toStdString();
  std::string problem;
  Loaded loaded = parseSettings(readSettingsFile(settingsPath(), &problem), options, path);
  if (!problem.empty()) std::fprintf(stderr, "ravnik: %s: %s\n", path.c_str(), problem.c_str());
  for (const std::string& p : loaded.problems) std::fprintf(stderr, "ravnik: %s\n", p.c_str());
  return loaded.settings;
}

}  // namespace radio
