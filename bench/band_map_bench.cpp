// SPDX-License-Identifier: GPL-3.0-or-later
// A key in Call with the band map open while a skimmer floods it (500 spots
// a minute, read from their lines as the link reads them) beside the same
// without spots: the flood must cost a key next to nothing. CPU time of the
// program's thread, the band map's redraws (four a second at most) included.
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "cluster/band_map.h"
#include "cluster/spots.h"
#include "shown.h"

namespace {

// Spot n of the flood: 3000 callsigns over both bands, a frequency each.
std::string spotLine(long n) {
  long call = n % 3000;
  long khz = (call % 2 ? 14000 : 7000) + call % 300;
  return "DX de Q9SK-#:  " + std::to_string(khz) + "." + std::to_string(n % 10) + "  " + bench::freshCall(call) +
         "  CW    12 dB  25 WPM  CQ      0612Z";
}

void BM_CallKey_BandMapFlood(benchmark::State& state) {
  bench::Shown shown(1'000);
  Program& program = shown.contest.program();
  program.app.functionKey(program.Form2, 10);
  // The map as a long run leaves it: a spot for every callsign.
  for (long n = 0; n < 3000 && state.range(0) > 0; ++n) program.bandMap.addSpot(*cluster::parseSpot(spotLine(n)));
  QApplication::processEvents();
  QWidget* call = shown.widgetOf(shown.contest.form().Call);
  const long perMinute = state.range(0);
  QElapsedTimer clock;
  clock.start();
  long sent = 0;
  for (auto _ : state) {
    for (long due = clock.elapsed() * perMinute / 60'000; sent < due; ++sent)
      if (std::optional<cluster::Spot> spot = cluster::parseSpot(spotLine(3000 + sent)))
        program.bandMap.addSpot(std::move(*spot));
    bench::keyAndBack(call, 'q');
  }
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["spots"] = static_cast<double>(sent);
}
// Long enough for a dozen redraws and spots: read the ratio of the two.
BENCHMARK(BM_CallKey_BandMapFlood)->Arg(0)->Arg(500)->MinTime(3)->Unit(benchmark::kMicrosecond);

}  // namespace
