// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

namespace settings {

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
    if (e.err() != ENOENT && problem) *problem = e.what();
    return {};
  }
  QTemporaryFile copy;
  if (!privateCopy(copy, bytes, problem)) return {};
  QSettings file(copy.fileName(), QSettings::IniFormat);
  Values values;
  for (const QString& key : file.allKeys()) {
    QVariant v = file.value(key);
    // An unquoted value with commas is read as a list.
    QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    values[key.toStdString()] = text.toStdString();
  }
  if (file.status() == QSettings::FormatError && problem) *problem = "not an INI file";
  return file.status() == QSettings::NoError ? values : Values{};
}

namespace {

// The name of a "[group]" line, or nothing.
std::optional<std::string> sectionOf(std::string_view line) {
  std::string t = tk::trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return tk::trim(std::string_view(t).substr(1, t.size() - 2));
}

// The key of a "key = value" line; empty for a comment or anything else.
std::string keyOf(std::string_view line) {
  std::string t = tk::trim(line);
  size_t eq = t.find('=');
  if (t.empty() || t[0] == ';' || t[0] == '#' || eq == std::string::npos) return {};
  return tk::trim(std::string_view(t).substr(0, eq));
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// The groups as QSettings writes them, so that the reader takes every value
// back as it was: the whole text, and each group's lines.
bool encode(const Groups& groups, std::string& whole, std::map<std::string, std::vector<std::string>>& lines,
            std::string* problem) {
  QTemporaryFile blank;
  if (!privateCopy(blank, {}, problem)) return false;
  {
    QSettings file(blank.fileName(), QSettings::IniFormat);
    for (const auto& [group, values] : groups) {
      file.beginGroup(group);
      for (const auto& [key, value] : values) file.setValue(QString::fromStdString(key), QString::fromStdString(value));
      file.endGroup();
    }
    file.sync();
  }
  QFile written(blank.fileName());
  if (!written.open(QIODevice::ReadOnly)) {
    if (problem) *problem = written.errorString().toStdString();
    return false;
  }
  whole = written.readAll().toStdString();
  std::string group;
  for (std::string_view line : linesOf(whole)) {
    if (std::optional<std::string> g = sectionOf(line))
      group = *g;
    else if (!keyOf(line).empty())
      lines[group].emplace_back(line);
  }
  return true;
}

}  // namespace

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
  QSettings parsed(copy.fileName(), QSettings::IniFormat);
  // Its status is known once it was read, as the start reads it: a file the
  // start ignores is never written into.
  parsed.allKeys();
  if (parsed.status() != QSettings::NoError) {
    if (problem) *problem = "not an INI file";
    return false;
  }
  std::string whole;
  std::map<std::string, std::vector<std::string>> lines;
  if (!encode(groups, whole, lines, problem)) return false;
  // The file's other lines, comments and groups stay as they are; the keys
  // written go where their group starts.
  std::string text;
  std::set<std::string> done;
  std::string group;
  for (std::string_view line : linesOf(bytes)) {
    if (std::optional<std::string> g = sectionOf(line)) {
      group = *g;
      text.append(line) += '\n';
      auto ours = lines.find(group);
      if (ours != lines.end() && done.insert(group).second)
        for (const std::string& l : ours->second) text.append(l) += '\n';
      continue;
    }
    auto ours = lines.find(group);
    std::string key = keyOf(line);
    if (ours != lines.end() && !key.empty() &&
        std::any_of(ours->second.begin(), ours->second.end(), [&](const std::string& l) { return keyOf(l) == key; }))
      continue;
    text.append(line) += '\n';
  }
  if (tk::trim(bytes).empty()) {
    text = whole;
  } else {
    for (const auto& [name, groupLines] : lines) {
      if (done.count(name)) continue;
      text += "\n[" + name + "]\n";
      for (const std::string& l : groupLines) text.append(l) += '\n';
    }
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Whole or not at all: a crash never leaves half a settings file.
  QSaveFile out(path);
  auto size = static_cast<qint64>(text.size());
  if (out.open(QIODevice::WriteOnly) && out.write(text.data(), size) == size && out.commit()) return true;
  if (problem) *problem = out.errorString().toStdString();
  return false;
}

Settings loadSettings(const CommandLine& options, tk::FileSystem& files) {
  std::string path = settingsPath().toStdString();
  std::string problem;
  Loaded loaded = parseSettings(readSettingsFile(files, settingsPath(), &problem), options, path);
  if (!problem.empty()) std::fprintf(stderr, "ravnik: %s: %s; its settings are ignored\n", path.c_str(), problem.c_str());
  for (const std::string& p : loaded.problems) std::fprintf(stderr, "ravnik: %s\n", p.c_str());
  loaded.settings.radio.fileProblem = problem;
  return loaded.settings;
}

}  // namespace settings
