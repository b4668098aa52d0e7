// SPDX-License-Identifier: GPL-3.0-or-later
#include <langinfo.h>

#include <cstdio>
#include <ctime>

#include "toolkit/services.h"

namespace tk {

namespace {
// Converts between DateTime and the C library's tm, whose years count from 1900 and months from 0,
// and reads the system time anew at each request.
DateTime fields(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace

DateTime shifted(const DateTime& t, long seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // timegm takes the fields as UTC, so no daylight-saving jump interferes, and the sum carries
  // over: 23:59:30 plus 45 seconds is 00:00:15 of the next day.
  std::time_t s = timegm(&tm) + seconds;
  gmtime_r(&s, &tm);
  return fields(tm);
}

Text isoDate(const DateTime& t) {
  char date[32];
  std::snprintf(date, sizeof date, "%d-%02d-%02d", t.year, t.month, t.day);
  return date;
}

DateTime SystemClock::now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return fields(tm);
}

DateTime SystemClock::utc() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fields(tm);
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
  // The format follows the process's locale. strftime returns 0 when the result does not fit,
  // which gives an empty text.
  size_t n = std::strftime(buf, sizeof buf, nl_langinfo(D_FMT), &tm);
  return fromUtf8(std::string(buf, n));
}

}  // namespace tk
