// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station data of the report header as "Generate " keeps them for the
// next start.
#include <map>
#include <string>

// The six station boxes by their keys in the settings file's [station] group
// ("callsign", "location", ...), UTF-8 there.
using StationData = std::map<std::string, std::string>;
