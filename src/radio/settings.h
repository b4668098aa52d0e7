#pragma once
// The settings file, an INI file in the user's XDG config folder. The
// program only reads it.
#include <QString>

#include "radio/rules.h"

namespace radio {

// $XDG_CONFIG_HOME/Ravnik/ravnik.conf, by default ~/.config/Ravnik/ravnik.conf.
QString settingsPath();

// Every key of an INI file as "group/key" -> text; a value the file splits
// at commas comes back joined. Nothing when the file is missing.
Values readSettingsFile(const QString& path, std::string* problem);

// The settings file with the command line over it; each problem goes to
// standard error and its feature stays off.
Settings loadSettings(const CommandLine& options);

}  // namespace radio
