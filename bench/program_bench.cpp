// Keystrokes, whole contacts and the repeat journal at contest sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/model/fakes.h"
#include "app/program.h"
#include "journal/repeat.h"
#include "qso/qso_window.h"
#include "station/station_window.h"

using namespace testing_support;

namespace {

// A generated log with `journaled` earlier contacts in its journal.
class Contest {
 public:
  explicit Contest(int journaled) : dir_(makeTempDir()), platform_(dir_) {
    program_ = std::make_unique<Program>(tk::Services{dialogs_, clock_, files_, platform_});
    app().click(program_->Form1.Button1);
    std::string journal;
    for (int i = 0; i < journaled; ++i) journal += journal::record("R" + std::to_string(i) + "AB", "14", "Tur1", "0612", "001");
    writeFile(program_->Form1.Edit6.text() + "/AGN_QSO.txt", journal);
    app().selectItem(form().ListBox1, 1);
    app().focusByUser(form().Edit4, false);
    app().focusByUser(form().Call, false);
  }
  ~Contest() {
    program_.reset();
    std::filesystem::remove_all(dir_);
  }
  tk::Application& app() { return program_->app; }
  TForm2& form() { return program_->Form2; }
  void type(const std::string& keys) {
    for (char ch : keys) app().keyPress(*app().focused(), ch);
  }

 private:
  std::string dir_;
  RecordingDialogs dialogs_;
  FakeClock clock_;
  tk::FileSystem files_;
  FakePlatform platform_;
  std::unique_ptr<Program> program_;
};

void BM_CallKeystroke(benchmark::State& state) {
  Contest contest(0);
  tk::Edit& call = contest.form().Call;
  for (auto _ : state) {
    contest.app().keyPress(call, 'q');
    if (call.text().size() > 12) call.setText("");
  }
}
BENCHMARK(BM_CallKeystroke);

// From the first key in Call to the line on disk, journal record included.
void BM_WholeContact(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  for (auto _ : state) contest.type("q1bcd\r599\r5\rxyz\r599\r\r");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeContact)->Arg(0)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Entering Call reads the whole journal again.
void BM_JournalRead(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  for (auto _ : state) contest.form().CallEnter();
}
BENCHMARK(BM_JournalRead)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The repeat check of a station that was not worked: every record is looked at.
void BM_RepeatCheck(benchmark::State& state) {
  Contest contest(static_cast<int>(state.range(0)));
  const std::string& journal = contest.form().Edit12.text();
  for (auto _ : state) benchmark::DoNotOptimize(journal::worked(journal, "Q1BCD", "14", "Tur1"));
}
BENCHMARK(BM_RepeatCheck)->Arg(100)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
