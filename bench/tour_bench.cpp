// SPDX-License-Identifier: GPL-3.0-or-later
// The tour window at contest size: the partial check per key against 85,000
// listed callsigns and 10,000 logged contacts, and the window brought up to
// date after a recorded contact.
#include <benchmark/benchmark.h>

#include "contest.h"
#include "tour/tour_log.h"
#include "tour/tour_window.h"

namespace {

using bench::Contest;

constexpr int kListed = 85'000;
constexpr int kLogged = 10'000;

// A list file of `n` callsigns, none of them in the log.
std::string listFile(int n) {
  std::string r = "# generated\n";
  for (int i = 0; i < n; ++i) r += bench::freshCall(i + 5'000'000).replace(0, 2, i % 2 ? "R2" : "K9") + "\n";
  return r;
}

std::string journalOf(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += journal::record(bench::freshCall(i), "14", i % 2 ? "Tur1" : "Tur2", "0612", std::to_string(i + 1));
  return r;
}

// The check alone, for what is typed: a prefix that matches in both sources
// (the scan stops at the shown limit) and one that matches nowhere (the scan
// reads everything).
void BM_PartialCheck(benchmark::State& state, std::string typed) {
  tour::Log log;
  log.follow(journalOf(kLogged));
  std::string list = tour::callList(listFile(kListed));
  size_t found = 0;
  for (auto _ : state) {
    auto matches = tour::partialMatches(typed, log.calls(), list, 40);
    found = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_PartialCheck, common, std::string("AB"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartialCheck, nowhere, std::string("ZZ9"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PartialCheck, rare, std::string("AQZ"))->Unit(benchmark::kMicrosecond);

// The QSO window with the tour window open over 10,000 contacts and the
// 85,000-call list file: one key typed into Call and taken back, each
// running the partial check.
void BM_CallKey_TourOpen(benchmark::State& state) {
  Contest contest(kLogged);
  TourWindow& tours = contest.program().tourWindow;
  tours.callListPath = contest.journalPath() + ".calls";
  testing_support::writeFile(tours.callListPath.text(), listFile(kListed));
  contest.app().functionKey(contest.form(), 12);
  contest.type("q1a");
  for (auto _ : state) contest.type("b\b");
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CallKey_TourOpen)->Unit(benchmark::kMicrosecond);

// A recorded contact reaches the journal text the QSO window holds; the tour
// window takes it in and refreshes counts, rate and the list of stations not
// yet worked in this tour (about 5,000 of them at UT 0640).
void BM_UpdateAfterContact(benchmark::State& state) {
  Contest contest(0);
  TForm2& qso = contest.form();
  qso.Edit12.setText(journalOf(kLogged));
  qso.Edit3.setText("0640");
  contest.app().functionKey(qso, 12);
  long n = kLogged;
  for (auto _ : state) {
    qso.Edit12.appendText(journal::record(bench::freshCall(n), "14", "Tur2", "0640", std::to_string(n + 1)));
    ++n;
  }
  state.counters["not_yet"] = static_cast<double>(contest.program().tourWindow.notYetList.items().size());
}
BENCHMARK(BM_UpdateAfterContact)->Unit(benchmark::kMicrosecond);

}  // namespace
