// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report as this program knows it: the header it wrote (or the report
// it read when carrying on, or the text the editor loaded or saved) and
// every line recorded since. A report that goes missing is written again
// from it. It grows by the line; only a rewrite reads it whole.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ReportRecord {
 public:
  ReportRecord() = default;
  // Two records would share the bytes one of them appends to.
  ReportRecord(const ReportRecord&) = delete;
  ReportRecord& operator=(const ReportRecord&) = delete;
  // The report as just written whole or read whole.
  void reset(std::string bytes);
  // A contact appended to the report: one CR and its line.
  void appendLine(std::string_view line);
  const std::string& bytes() const { return *bytes_; }
  std::size_t size() const { return bytes_->size(); }
  // The bytes themselves, for a holder of what they are now: lines
  // recorded later go after them, and a reset leaves them to the holder.
  // The editor keeps a loaded report so, and a long one is held once.
  std::shared_ptr<const std::string> share() const { return bytes_; }
  // Its "QSO:" lines.
  int contacts() const { return contacts_; }
  // The lines appended after its first `from` bytes, in order.
  std::vector<std::string_view> linesAfter(std::size_t from) const;

 private:
  std::shared_ptr<std::string> bytes_ = std::make_shared<std::string>();
  int contacts_ = 0;
};
