#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "app/program.h"
#include "toolkit/files.h"
#include "view/platform.h"
#include "view/program_view.h"

namespace {

// Read before any window exists, so that --help and --version work without a
// display. Returns the exit status when the program is to end here.
std::optional<int> commandLine(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ravnik"));
  QCoreApplication::setApplicationVersion(QStringLiteral(RAVNIK_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Logger for the KORVANE CW sprint: writes the Cabrillo report as you work."));
  // Not addHelpOption(): its --help-all promises Qt's own options, which a
  // parser without QApplication does not take.
  QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and exits."));
  parser.addOption(help);
  QCommandLineOption version = parser.addVersionOption();
  bool parsed = parser.parse(QCoreApplication::arguments());
  if (!parsed || !parser.positionalArguments().isEmpty()) {
    QString error = parsed ? QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first())
                           : parser.errorText();
    std::fprintf(stderr, "ravnik: %s\nUsage: ravnik [--help] [--version]\n", qPrintable(error));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("ravnik %s\n", RAVNIK_VERSION);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = commandLine(argc, argv)) return *status;
  QApplication qapp(argc, argv);
  // Only the program's own exit chain ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  view::QtDialogs dialogs;
  view::QtPlatform platform;
  tk::SystemClock clock;
  tk::FileSystem files;
  Program program(tk::Services{dialogs, clock, files, platform});
  view::ProgramView view(program);
  dialogs.setView(&view);
  return QApplication::exec();
}
