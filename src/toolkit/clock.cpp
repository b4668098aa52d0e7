// SPDX-License-Identifier: GPL-3.0-or-later
#include <langinfo.h>

#include <ctime>

#include "toolkit/services.h"

namespace tk {

DateTime SystemClock::now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

long SystemClock::utcOffset() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

Text SystemClock::shortDate(const DateTime& d) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, nl_langinfo(D_FMT), &tm);
  return fromUtf8(std::string(buf, n));
}

}  // namespace tk
