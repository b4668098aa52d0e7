// SPDX-License-Identifier: GPL-3.0-or-later
// The model alone: whole contacts on a real disk, the journal and the repeat check.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "contest.h"

namespace {

using bench::Contest;

// From the first key in Call to the line on disk and the focus back in Call.
// Real time: most of it is waiting for the disk. The log is cut back to its
// size between iterations, so every iteration meets the same log.
void BM_WholeContact(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  auto journalSize = std::filesystem::file_size(contest.journalPath());
  auto reportSize = std::filesystem::file_size(contest.reportPath());
  long n = 0;
  for (auto _ : state) {
    contest.type(bench::freshCall(n++) + "\r599\r5\rxyz\r599\r\r");
    state.PauseTiming();
    std::filesystem::resize_file(contest.journalPath(), journalSize);
    std::filesystem::resize_file(contest.reportPath(), reportSize);
    contest.form().CallEnter();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeContact)->Arg(0)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The bare reference: one line appended and synced, as recording does.
void BM_AppendAndSyncReference(benchmark::State& state) {
  Contest contest(0);
  tk::FileSystem fs;
  for (auto _ : state) fs.appendDurably(contest.reportPath(), "\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP");
}
BENCHMARK(BM_AppendAndSyncReference)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Back in Call after a recorded contact: the journal is read from where the
// last read stopped.
void BM_JournalAfterRecord(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::appendFile(contest.journalPath(), journal::record(bench::freshCall(n++), "14", "Tur1", "0612", "002"));
    state.ResumeTiming();
    contest.form().CallEnter();
  }
}
BENCHMARK(BM_JournalAfterRecord)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A journal replaced from outside is read whole.
void BM_JournalReplaced(benchmark::State& state) {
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
BENCHMARK(BM_JournalReplaced)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The repeat check of a station that was not worked: every record is looked at.
void BM_RepeatCheck(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  const std::string& journal = contest.form().Edit12.text();
  for (auto _ : state) benchmark::DoNotOptimize(journal::worked(journal, "Q1BCD", "14", "Tur1"));
}
BENCHMARK(BM_RepeatCheck)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
