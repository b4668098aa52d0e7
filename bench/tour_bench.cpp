// SPDX-License-Identifier: GPL-3.0-or-later
// The tour window at contest size and beyond: open and idle while the clock
// runs, a key in Call with a callsign list of a million, the partial check
// and a recorded contact taken in. Each beside its bare reference doing the
// same work, or named for what it measures alone.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QListWidget>
#include <cstdio>

#include "shown.h"
#include "tour/tour_log.h"
#include "tour/tour_window.h"

namespace {

using bench::Contest;
using bench::Shown;

// A list file of `n` callsigns, none of them in the log.
std::string listFile(int n) {
  std::string r = "# generated\n";
  r.reserve(static_cast<size_t>(n) * 7 + 16);
  for (int i = 0; i < n; ++i) r += bench::freshCall(i + 5'000'000).replace(0, 2, i % 2 ? "R2" : "K9") + "\n";
  return r;
}

// `n` contacts, the first half in the first tour and the second half in the
// second, spread over their minutes and both bands; about a quarter of the
// stations of the first tour are not yet worked again.
std::string journalOf(int n) {
  std::string r;
  int half = std::max(1, n / 2);
  for (int i = 0; i < n; ++i) {
    bool second = i >= half;
    int k = i % half, minute = k * 30 / half;
    char ut[16];
    std::snprintf(ut, sizeof ut, "06%02d", (second ? 30 : 0) + minute);
    r += journal::record(bench::freshCall(k), (second ? k / 2 : k) % 2 ? "14" : "7", second ? "Tur2" : "Tur1", ut,
                         std::to_string(i + 1));
  }
  return r;
}

testing_support::FakeClock& clockOf(Contest& contest) {
  return dynamic_cast<testing_support::FakeClock&>(contest.app().clock());
}

// One second on, round the two hours of the tours: local 10:00 is 06:00 UT.
void nextSecond(tk::DateTime& t) {
  if (++t.second < 60) return;
  t.second = 0;
  if (++t.minute < 60) return;
  t.minute = 0;
  if (++t.hour < 12) return;
  t.hour = 10;
}

// The window open over `contacts` contacts and idle: each iteration is one
// second of the clock, both timers ticking as the real ones would, painted.
void BM_OffscreenTourIdle_View(benchmark::State& state) {
  Shown shown(0);
  Contest& contest = shown.contest;
  shown.replaceJournal(journalOf(static_cast<int>(state.range(0))));
  tk::DateTime& time = clockOf(contest).time;
  time.hour = 10;
  time.minute = 40;
  time.second = 0;
  TForm2& qso = contest.form();
  TourWindow& tours = contest.program().tourWindow;
  contest.app().tick(qso.Timer1);
  contest.app().functionKey(qso, 12);
  QApplication::processEvents();
  for (auto _ : state) {
    nextSecond(time);
    contest.app().tick(qso.Timer1);
    contest.app().tick(tours.tick);
    QApplication::processEvents();
  }
  state.counters["contacts"] = static_cast<double>(tours.log().contacts());
  state.counters["not_yet"] = static_cast<double>(tours.notYetList.items().size());
}
BENCHMARK(BM_OffscreenTourIdle_View)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The bare reference: a window whose label shows the time left, set every
// second, and whose line edit shows the UT, set every minute.
void BM_OffscreenTourIdle_BareLabel(benchmark::State& state) {
  QWidget window;
  window.resize(733, 252);
  QLabel left(&window);
  left.setGeometry(16, 8, 300, 20);
  QLineEdit ut(&window);
  ut.setGeometry(16, 40, 121, 21);
  window.show();
  QApplication::processEvents();
  int second = 40 * 60;
  for (auto _ : state) {
    second = (second + 1) % 7200;
    int rest = 1799 - second % 1800;
    char text[64];
    std::snprintf(text, sizeof text, "Tour %d: %d:%02d left", second / 1800 + 1, rest / 60, rest % 60);
    left.setText(text);
    if (second % 60 == 0) ut.setText(QString::number(600 + second / 60));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OffscreenTourIdle_BareLabel)->Unit(benchmark::kMicrosecond);

constexpr int kLogged = 10'000;
constexpr int kMillion = 1'000'000;

// What is typed into Call before, and the key typed and taken back each
// iteration: matches in the log that fill the box, three in the list only
// (forty and more without the key), and none at all.
struct Typing {
  const char* before;
  char key;
};
const Typing kCommon{"q1a", 'b'}, kList{"r2zqx", 'a'}, kNowhere{"zz9", 'q'};

// The QSO window with the tour window open over 10,000 contacts and a list
// file of a million callsigns: one key in Call and Backspace, each running
// the partial check, painted.
void BM_OffscreenTourKey_View(benchmark::State& state, Typing typing) {
  Shown shown(0);
  Contest& contest = shown.contest;
  shown.replaceJournal(journalOf(kLogged));
  TourWindow& tours = contest.program().tourWindow;
  tours.callListPath = contest.journalPath() + ".calls";
  testing_support::writeFile(tours.callListPath.text(), listFile(kMillion));
  contest.app().functionKey(contest.form(), 12);
  QWidget* call = shown.widgetOf(contest.form().Call);
  QTest::keyClicks(call, typing.before);
  QApplication::processEvents();
  for (auto _ : state) bench::keyAndBack(call, typing.key);
  state.SetItemsProcessed(2 * state.iterations());
  QTest::keyClick(call, typing.key);
  state.counters["matches"] = static_cast<double>(tours.partialList.items().size());
}
BENCHMARK_CAPTURE(BM_OffscreenTourKey_View, common, kCommon)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OffscreenTourKey_View, list, kList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OffscreenTourKey_View, nowhere, kNowhere)->Unit(benchmark::kMicrosecond);

// The bare reference: a line edit alone.
void BM_OffscreenTourKey_BareLineEdit(benchmark::State& state) {
  bench::BareCall bare;
  for (auto _ : state) bench::keyAndBack(&bare.edit, 'q');
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_OffscreenTourKey_BareLineEdit)->Unit(benchmark::kMicrosecond);

// The bare reference of the same visible work: a line edit whose every
// change fills a list widget the size of the partial check's with the same
// matches, found beforehand.
void BM_OffscreenTourKey_BareLineEditAndList(benchmark::State& state, Typing typing) {
  tour::Log log;
  log.follow(journalOf(kLogged));
  std::string list = tour::callList(listFile(kMillion));
  auto matchesOf = [&](const std::string& typed) {
    QStringList r;
    for (const std::string& call : tour::partialMatches(typed, log.calls(), list, TourWindow::kMatches))
      r << QString::fromStdString(call);
    return r;
  };
  std::string before = tk::upperAscii(typing.before);
  QStringList shorter = matchesOf(before), longer = matchesOf(before + static_cast<char>(std::toupper(typing.key)));
  bench::BareCall bare;
  QListWidget box;
  box.resize(177, 177);
  box.setUniformItemSizes(true);
  box.show();
  QObject::connect(&bare.edit, &QLineEdit::textChanged, [&](const QString& text) {
    box.clear();
    box.addItems(static_cast<size_t>(text.size()) > before.size() ? longer : shorter);
  });
  bare.edit.activateWindow();
  bare.edit.setFocus();
  QTest::keyClicks(&bare.edit, typing.before);
  QApplication::processEvents();
  for (auto _ : state) bench::keyAndBack(&bare.edit, typing.key);
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["matches"] = static_cast<double>(longer.size());
}
BENCHMARK_CAPTURE(BM_OffscreenTourKey_BareLineEditAndList, common, kCommon)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OffscreenTourKey_BareLineEditAndList, list, kList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OffscreenTourKey_BareLineEditAndList, nowhere, kNowhere)->Unit(benchmark::kMicrosecond);

// The check alone, for what is typed, over 10,000 logged contacts and a list
// of 85,000 (the size of the master file) or a million: from the indexes,
// and the same answers from reading both texts, the way it was done.
void BM_ModelPartialCheck(benchmark::State& state, std::string typed, bool indexed) {
  tour::Log log;
  log.follow(journalOf(kLogged));
  std::string list = tour::callList(listFile(static_cast<int>(state.range(0))));
  tour::CallIndex listIndex(indexed ? list : std::string());
  size_t found = 0;
  for (auto _ : state) {
    auto matches = indexed ? tour::partialMatches(typed, log.callIndex(), listIndex, TourWindow::kMatches)
                           : tour::partialMatches(typed, log.calls(), list, TourWindow::kMatches);
    found = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_ModelPartialCheck, common_index, std::string("AB"), true)->Arg(85'000)->Arg(kMillion);
BENCHMARK_CAPTURE(BM_ModelPartialCheck, common_scan, std::string("AB"), false)->Arg(85'000)->Arg(kMillion);
BENCHMARK_CAPTURE(BM_ModelPartialCheck, rare_index, std::string("R2ZQXA"), true)->Arg(85'000)->Arg(kMillion);
BENCHMARK_CAPTURE(BM_ModelPartialCheck, rare_scan, std::string("R2ZQXA"), false)->Arg(85'000)->Arg(kMillion);
BENCHMARK_CAPTURE(BM_ModelPartialCheck, nowhere_index, std::string("ZZ9"), true)->Arg(85'000)->Arg(kMillion);
BENCHMARK_CAPTURE(BM_ModelPartialCheck, nowhere_scan, std::string("ZZ9"), false)->Arg(85'000)->Arg(kMillion);

// Measured alone, the model without the view: a recorded contact reaches
// the journal text the QSO window holds and the open tour window takes it in
// (counts, rate and the list of stations not yet worked in this tour, about
// 1,300 of them at UT 0640).
void BM_ModelTourTakesAContact_Alone(benchmark::State& state) {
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
BENCHMARK(BM_ModelTourTakesAContact_Alone)->Unit(benchmark::kMicrosecond);

}  // namespace
