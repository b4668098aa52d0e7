// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace radio {

// Reads and writes the INI settings file, with QSettings working on a temporary copy and not on
// the file itself. loadSettings() takes the values from readSettingsFile(), has parseSettings()
// join them with the command line, and prints the problems met. keepSettings() loads the present
// file into such a copy, sets the given keys there and puts the result in the file's place.
QString settingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ravnik/ravnik.conf");
}

namespace {

// QSettings opens its file itself, which may block or be another one by
// then: it gets a private copy of the bytes read.
bool privateCopy(QTemporaryFile& copy, const std::string& bytes, std::string* problem) {
  const auto size = static_cast<qint64>(bytes.size());
  if (copy.open() && copy.write(bytes.data(), size) == size && copy.flush()) return true;
  if (problem) *problem = "no temporary copy: " + copy.errorString().toStdString();
  return false;
}

}  // namespace

Values readSettingsFile(tk::FileSystem& files, const QString& path, std::string* problem) {
  std::string bytes;
  try {
    bytes = files.readRegular(tk::Path::native(QFile::encodeName(path).toStdString()), kMaxSettingsFile);
  } catch (const tk::IoError& e) {
    // A missing file is no problem: it gives no values and leaves `problem` as it was.
    if (e.err() != ENOENT && problem) *problem = e.what();
    return {};
  }
  // Declared before the QSettings that reads it, so the temporary file is removed only after that
  // one is gone.
  QTemporaryFile copy;
  if (!privateCopy(copy, bytes, problem)) return {};
  QSettings file(copy.fileName(), QSettings::IniFormat);
  Values values;
  for (const QString& key : file.allKeys()) {
    // A list is joined again with a comma and a blank, so an unquoted a,b comes back as "a, b".
    QVariant v = file.value(key);
    // An unquoted value with commas is read as a list.
    QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    values[key.toStdString()] = text.toStdString();
  }
  if (file.status() == QSettings::FormatError && problem) *problem = "not an INI file";
  // A file with a format error gives nothing at all, not the part that could be read.
  return file.status() == QSettings::NoError ? values : Values{};
}

// Keys not named in `groups` keep their values, since the present file is the starting point; a
// missing file starts empty.
bool keepSettings(tk::FileSystem& files, const QString& path, const Groups& groups, std::string* problem) {
  std::string bytes;
  try {
    bytes = files.readRegular(tk::Path::native(QFile::encodeName(path).toStdString()), kMaxSettingsFile);
  } catch (const tk::IoError& e) {
    // Written over, what could not be read would be lost.
    if (e.err() != ENOENT) {
      if (problem) *problem = e.what();
      return false;
    }
  }
  QTemporaryFile copy;
  if (!privateCopy(copy, bytes, problem)) return false;
  {
    QSettings file(copy.fileName(), QSettings::IniFormat);
    // Checked before anything is set, so a file that is not INI is left as it is.
    if (file.status() != QSettings::NoError) {
      if (problem) *problem = "not an INI file";
      return false;
    }
    for (const auto& [group, values] : groups) {
      file.beginGroup(group);
      for (const auto& [key, value] : values) file.setValue(QString::fromStdString(key), QString::fromStdString(value));
      file.endGroup();
    }
    file.sync();
  }
  // Opened anew by name: sync() may have put a new file in place of the one `copy` holds open.
  QFile written(copy.fileName());
  if (!written.open(QIODevice::ReadOnly)) {
    if (problem) *problem = written.errorString().toStdString();
    return false;
  }
  // The directory may not exist at the first save. If it cannot be made, opening the file below
  // fails and gives the reason.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Whole or not at all: a crash never leaves half a settings file.
  QSaveFile out(path);
  // Without commit() the QSaveFile discards what was written and the old file stays.
  if (out.open(QIODevice::WriteOnly) && out.write(written.readAll()) >= 0 && out.commit()) return true;
  if (problem) *problem = out.errorString().toStdString();
  return false;
}

Settings loadSettings(const CommandLine& options, tk::FileSystem& files) {
  std::string path = settingsPath().toStdString();
  std::string problem;
  Loaded loaded = parseSettings(readSettingsFile(files, settingsPath(), &problem), options, path);
  if (!problem.empty()) std::fprintf(stderr, "ravnik: %s: %s; its settings are ignored\n", path.c_str(), problem.c_str());
  for (const std::string& p : loaded.problems) std::fprintf(stderr, "ravnik: %s\n", p.c_str());
  // Kept for the windows too. The command line's options still count, as parseSettings() then gets
  // them with no file values.
  loaded.settings.fileProblem = problem;
  return loaded.settings;
}

}  // namespace radio
