// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file, an INI file in the user's XDG config folder: read once
// at the start, written by the settings window's Save and by "Generate ",
// which keeps the station data there.
#include <QString>
#include <cstddef>
#include <map>
#include <string>

#include "settings/settings.h"
#include "toolkit/files.h"

namespace settings {

// A settings file is a few lines; a larger one is not read.
constexpr std::size_t kMaxSettingsFile = std::size_t{1} << 20;

// $XDG_CONFIG_HOME/Ravnik/ravnik.conf, by default ~/.config/Ravnik/ravnik.conf.
QString settingsPath();

// Every key of an INI file as "group/key" -> text; a value the file splits
// at commas comes back joined. The file is read only when it is a regular
// file, without blocking and within kMaxSettingsFile; else `problem` says
// why. Nothing, and no problem, when the file is missing.
Values readSettingsFile(tk::FileSystem& files, const QString& path, std::string* problem);

// Puts each group's values under its [group] of the settings file at `path`,
// the rest of it as it was, in one write whole beside it renamed over it. A
// file there that cannot be read is left alone: false, and `problem` says why.
using Groups = std::map<QString, std::map<std::string, std::string>>;
bool keepSettings(tk::FileSystem& files, const QString& path, const Groups& groups, std::string* problem);

// The settings file with the command line over it; each problem goes to
// standard error and its feature stays off. The one reading of the file.
Settings loadSettings(const CommandLine& options, tk::FileSystem& files);

}  // namespace settings
