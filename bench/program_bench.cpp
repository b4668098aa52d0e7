// SPDX-License-Identifier: GPL-3.0-or-later
// Whole contacts on a real disk, the journal and the repeat check, each
// beside a reference doing the same work the plain way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "adif/adif.h"
#include "shown.h"

namespace {

using bench::Contest;

// From the first key in Call to the line on disk and the focus back in Call.
// Real time: most of it is waiting for the disk. The report is cut back to
// its size between iterations; the journal grows by a record each, as in a
// contest (cut back, it would be a journal replaced, read and indexed whole).
void BM_ModelWholeContact(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  auto reportSize = std::filesystem::file_size(contest.reportPath());
  long n = 0;
  for (auto _ : state) {
    contest.type(bench::freshCall(n++) + "\r599\r5\rxyz\r599\r\r");
    state.PauseTiming();
    std::filesystem::resize_file(contest.reportPath(), reportSize);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelWholeContact)->Arg(0)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Appends `bytes` to `path` and waits for the disk, as recording does.
void appendSynced(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  struct stat st;
  ::fstat(fd, &st);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  ::fdatasync(fd);
  ::close(fd);
}

// Reads `path` from `from` to its end.
std::string readFrom(const std::string& path, off_t from) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  ::fstat(fd, &st);
  std::string bytes(static_cast<size_t>(std::max<off_t>(0, st.st_size - from)), '\0');
  benchmark::DoNotOptimize(::pread(fd, bytes.data(), bytes.size(), from));
  ::close(fd);
  return bytes;
}

// The disk work of a whole contact with plain system calls: its journal
// record and its report line each appended and synced, then the journal
// read from where the last read stopped.
void BM_ModelWholeContact_PlainCalls(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string journal = contest.journalPath(), report = contest.reportPath();
  auto journalSize = static_cast<off_t>(std::filesystem::file_size(journal));
  auto reportSize = std::filesystem::file_size(report);
  long n = 0;
  for (auto _ : state) {
    std::string call = bench::freshCall(n++);
    std::string record = journal::record(call, "14", "Tur1", "0612", "001");
    appendSynced(journal, record);
    appendSynced(report, "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    " + call + "        599 005 XYZ");
    benchmark::DoNotOptimize(readFrom(journal, journalSize - 32));
    journalSize += static_cast<off_t>(record.size());
    state.PauseTiming();
    std::filesystem::resize_file(report, reportSize);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelWholeContact_PlainCalls)->Arg(0)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Back in Call after a recorded contact: the journal is read from where the
// last read stopped, and the repeat index takes the new record.
void BM_ModelJournalAfterRecord(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::appendFile(contest.journalPath(), journal::record(bench::freshCall(n++), "14", "Tur1", "0612", "002"));
    state.ResumeTiming();
    contest.form().CallEnter();
  }
}
BENCHMARK(BM_ModelJournalAfterRecord)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The reference: the same appended bytes read with plain system calls.
void BM_ModelJournalAfterRecord_PlainRead(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto before = static_cast<off_t>(std::filesystem::file_size(contest.journalPath()));
    testing_support::appendFile(contest.journalPath(),
                                journal::record(bench::freshCall(n++), "14", "Tur1", "0612", "002"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(readFrom(contest.journalPath(), before - 32));
  }
}
BENCHMARK(BM_ModelJournalAfterRecord_PlainRead)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A journal replaced from outside is read whole and indexed again.
void BM_ModelJournalReplaced(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  std::string copy = contest.journalPath() + ".copy";
  std::filesystem::copy_file(contest.journalPath(), copy);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(contest.journalPath(), copy + "2", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(copy + "2", contest.journalPath());
    state.ResumeTiming();
    contest.form().CallEnter();
  }
}
BENCHMARK(BM_ModelJournalReplaced)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The reference: the whole file read with plain system calls, and each
// record's callsign, band and tour put in a bare hash set.
void BM_ModelJournalReplaced_PlainReadAndSet(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string bytes = readFrom(contest.journalPath(), 0);
    std::unordered_set<std::string> heads;
    for (size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', at + 1))
      heads.emplace(bytes.substr(at + 1, bytes.find(' ', at) - at - 1));
    benchmark::DoNotOptimize(heads);
  }
}
BENCHMARK(BM_ModelJournalReplaced_PlainReadAndSet)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The repeat check of a station that was not worked, from the journal's
// index as the QSO window keeps it...
void BM_ModelRepeatCheck(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  const journal::Index& index = contest.form().journalIndex();
  const std::string& journal = contest.form().Edit12.text();
  for (auto _ : state) benchmark::DoNotOptimize(index.worked(journal, "Q1BCD", "14", "Tur1"));
}
BENCHMARK(BM_ModelRepeatCheck)->Arg(1'000)->Arg(100'000);

// ... and the same key looked up in a bare hash set of as many records.
void BM_ModelRepeatCheck_BareHashSet(benchmark::State& state) {
  std::unordered_set<std::string> heads;
  for (int i = 0; i < state.range(0); ++i) heads.insert(bench::freshCall(i + 1'000'000) + "14Tur1");
  std::string_view call = "Q1BCD", band = "14", tour = "Tur1";
  for (auto _ : state) {
    std::string key;
    key.append(call).append(band);
    benchmark::DoNotOptimize(heads.count(key + std::string(tour)));
  }
}
BENCHMARK(BM_ModelRepeatCheck_BareHashSet)->Arg(1'000)->Arg(100'000);

// Enter in Call through the view, which runs the repeat check, with
// 100,000 journaled contacts and, as the reference, none. The text of Call
// and the way back into it wait outside the timing.
void BM_OffscreenCallEnter_View(benchmark::State& state) {
  bench::Shown shown(static_cast<int>(state.range(0)));
  Contest& contest = shown.contest;
  TForm2& qso = contest.form();
  QWidget* call = shown.widgetOf(qso.Call);
  for (auto _ : state) {
    state.PauseTiming();
    contest.app().focusByUser(qso.Call, false);
    QTest::keyClicks(call, "q1xyz");
    QApplication::processEvents();
    state.ResumeTiming();
    QTest::keyClick(call, Qt::Key_Return);
    QApplication::processEvents();
  }
  state.counters["journal_bytes"] = static_cast<double>(qso.journalIndex().size());
  state.counters["in_rst"] = contest.app().focused() == &qso.Edit4;
}
BENCHMARK(BM_OffscreenCallEnter_View)->Arg(0)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The report turned into its ADIF export in memory, as the finish builds it
// (beside the report's write and sync), beside the floor of making those
// bytes at all: the finished export copied into a fresh buffer.
std::string adifReport(long contacts) {
  std::string report = "START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCALLSIGN: Q3AAA\rLOCATION: AA00AA";
  for (long i = 0; i < contacts; ++i) {
    char sent[8];
    std::snprintf(sent, sizeof sent, "%03ld", i % 999 + 1);
    report += "\r\nQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 " + std::string(sent) + " QRP    " +
              bench::freshCall(i) + "        599 005 XYZ";
  }
  return report + "\r\nEND-OF-LOG:\r\n";
}
const adif::Header kAdifHeader{"1.95", "20120304 061230", "Q3AAA.cbr", {}};

void BM_ModelAdifExport(benchmark::State& state) {
  std::string report = adifReport(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(adif::partsOf(report, kAdifHeader));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(report.size()));
}
BENCHMARK(BM_ModelAdifExport)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same read whole on one thread: what the halves side by side save.
void BM_ModelAdifExport_OneThread(benchmark::State& state) {
  std::string report = adifReport(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(adif::partsOf(report, kAdifHeader, std::string::npos));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(report.size()));
}
BENCHMARK(BM_ModelAdifExport_OneThread)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ModelAdifExport_PlainCopy(benchmark::State& state) {
  std::string report = adifReport(state.range(0));
  std::string exported = adif::fromReport(report, kAdifHeader).text;
  for (auto _ : state) {
    std::string out;
    out.reserve(exported.size());
    out.append(exported);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(report.size()));
}
BENCHMARK(BM_ModelAdifExport_PlainCopy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
