// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/report_record.h"

#include <utility>

#include "qso/exchange.h"

void ReportRecord::reset(std::string bytes) {
  bytes_ = std::make_shared<std::string>(std::move(bytes));
  // Counted where the lines start, without a list of a million of them.
  contacts_ = 0;
  qso::eachReportLine(*bytes_, [this](std::string_view line) { contacts_ += line.starts_with("QSO:"); });
}

void ReportRecord::appendLine(std::string_view line) {
  *bytes_ += '\r';
  *bytes_ += line;
  if (line.starts_with("QSO:")) ++contacts_;
}

std::vector<std::string_view> ReportRecord::linesAfter(std::size_t from) const {
  if (from >= bytes_->size()) return {};
  // Each appended line stands after one CR of its own.
  std::vector<std::string_view> lines = qso::reportLines(std::string_view(*bytes_).substr(from + 1));
  return lines;
}
