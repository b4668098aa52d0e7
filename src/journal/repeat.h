// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The repeat journal's records and the repeat match.
#include <string_view>

#include "toolkit/text.h"

namespace journal {

constexpr const char* kFileName = "AGN_QSO.txt";

// One record: CR, callsign, band token, tour label, blank, UT, blank, sent number.
tk::Text record(std::string_view call, std::string_view band, std::string_view tour, std::string_view ut,
                std::string_view sentNumber);

// True when a record of `journal` (records separated by CR or LF) is of this
// callsign on this band in this tour. With an empty tour (a UT outside every
// tour) records of any tour match.
bool worked(std::string_view journal, std::string_view call, std::string_view band, std::string_view tour);

// The highest sent number among the records (each ends in a blank and the
// number); 0 when no record holds one.
long long highestNumber(std::string_view journal);

}  // namespace journal
