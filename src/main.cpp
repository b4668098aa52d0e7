// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ext/stdio_sync_filebuf.h>
#include <optional>
#include <ostream>

#include "adif/export_file.h"
#include "app/program.h"
#include "station/station_window.h"
#include "radio/station_link.h"
#include "settings/settings_file.h"
#include "settings/settings_link.h"
#include "toolkit/files.h"
#include "tour/tour_window.h"
#include "view/caret_rest.h"
#include "view/platform.h"
#include "view/program_view.h"
#include "view/widgets.h"

namespace {

// Read before any window exists, so that --help and --version work without a
// display. Returns the exit status when the program is to end here; the rig
// and keyer addresses go into `station`, a log folder to carry on with into
// `continueFolder`.
std::optional<int> commandLine(int argc, char** argv, settings::CommandLine& station,
                               std::optional<tk::Path>& continueFolder) {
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
  QCommandLineOption adif(QStringLiteral("adif"),
                          QStringLiteral("Converts a report to ADIF, into OUT.adi or beside the report, and exits."),
                          QStringLiteral("REPORT.cbr"));
  parser.addOption(adif);
  parser.addPositionalArgument(QStringLiteral("OUT.adi"), QStringLiteral("With --adif: the file to write."),
                               QStringLiteral("[OUT.adi]"));
  // Over the settings file; a bad address is reported once the program runs.
  QCommandLineOption rig(QStringLiteral("rig"), QStringLiteral("Reads the band from rigctld at HOST:PORT."),
                         QStringLiteral("HOST:PORT"));
  QCommandLineOption keyer(QStringLiteral("keyer"), QStringLiteral("Keys CW through cwdaemon at HOST:PORT, the rig (rig) or a Winkeyer on a serial device (its path)."),
                           QStringLiteral("HOST:PORT"));
  // ADDRESS, not HOST:PORT: the help's columns stay where they were.
  QCommandLineOption cluster(QStringLiteral("cluster"),
                             QStringLiteral("Spots for the band map from a DX cluster at HOST:PORT."),
                             QStringLiteral("ADDRESS"));
  parser.addOptions({rig, keyer, cluster});
  QCommandLineOption carryOn(QStringLiteral("continue"),
                             QStringLiteral("Carries on with the open log in FOLDER, without asking."),
                             QStringLiteral("FOLDER"));
  parser.addOption(carryOn);
  // Qt decodes argv with replacement characters, which would lose a path's
  // bytes that are not UTF-8: the parser gets each such byte escaped instead.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromStdU16String(tk::escapedUtf16(argv[i]));
  bool parsed = parser.parse(arguments);
  // Only --adif takes a file after it.
  qsizetype allowed = parsed && parser.isSet(adif) ? 1 : 0;
  if (!parsed || parser.positionalArguments().size() > allowed) {
    QString error = parsed ? QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().at(allowed))
                           : parser.errorText();
    std::fprintf(stderr,
                 "ravnik: %s\nUsage: ravnik [--help] [--version] [--rig HOST:PORT] [--keyer HOST:PORT] "
                 "[--cluster HOST:PORT] [--continue FOLDER] [--adif REPORT.cbr [OUT.adi]]\n",
                 qPrintable(error));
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
  auto path = [](const QString& s) { return tk::Path::native(tk::escapedBytes(s.toStdU16String())); };
  if (parser.isSet(adif)) {
    // Converting a report needs no display.
    tk::FileSystem files;
    tk::Path report = path(parser.value(adif));
    tk::Path out = parser.positionalArguments().isEmpty() ? adif::pathFor(report) : path(parser.positionalArguments().first());
    // Standard error as a stream made here: <iostream>'s standard streams
    // would be set up at every start, the window's too.
    __gnu_cxx::stdio_sync_filebuf<char> stderrBuffer(stderr);
    std::ostream err(&stderrBuffer);
    return adif::exportCommand(files, report, out, adif::timestamp(std::time(nullptr)), err);
  }
  if (parser.isSet(rig)) station.rig = parser.value(rig).toStdString();
  if (parser.isSet(keyer)) station.keyer = parser.value(keyer).toStdString();
  if (parser.isSet(cluster)) station.cluster = parser.value(cluster).toStdString();
  if (parser.isSet(carryOn)) {
    QString folder = parser.value(carryOn);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    continueFolder = path(folder);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  settings::CommandLine stationOptions;
  std::optional<tk::Path> continueFolder;
  if (std::optional<int> status = commandLine(argc, argv, stationOptions, continueFolder)) return *status;
  // What the program repaints is a label or a box: sent in the request, it
  // needs no memory shared with the X server, nor the round trip Qt makes
  // before it paints again where it painted last, which wakes the program
  // twice more every second a clock shows. Set before the fonts thread
  // starts: it reads the environment.
  qputenv("QT_XCB_NO_MITSHM", "1");
  // fontconfig reads its configuration and font cache while Qt connects to
  // the display: the station window's fonts need them next, and the face of
  // the generic sans serif.
  std::string sansSerif;
  std::jthread fonts([&sansSerif] {
    FcInit();
    sansSerif = view::sansSerifFace();
  });
  QApplication qapp(argc, argv);
  // Only the program's own exit chain ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  // The icon once the first window has shown what it holds; then the heap
  // gives back what the start and the icon's passage to the X server left
  // (half a megabyte), which it would otherwise keep.
  view::iconAfterFirstFrame([] { malloc_trim(0); });
  view::CaretRest caretRest;
  view::QtDialogs dialogs;
  view::QtPlatform platform;
  tk::SystemClock clock;
  tk::FileSystem files;
  Program program(tk::Services{dialogs, clock, files, platform});
  // ~/.config/Ravnik/ravnik.conf, read once; it may name another callsign list.
  settings::Settings start = settings::loadSettings(stationOptions, files);
  program.tourWindow.setCallList(start.callsigns);
  // The station data of the last "Generate ", offered again.
  program.Form1.showKept(start.station);
  // Waited for: Qt's first font would otherwise read fontconfig's files a
  // second time beside it.
  fonts.join();
  view::useSansSerifFace(sansSerif);
  view::ProgramView view(program);
  dialogs.setView(&view);
  // Held apart: its links say goodbye to their devices before the end.
  std::optional<radio::StationLink> station;
  station.emplace(view, start.radio);
  // The settings window (F9) and the station data "Generate " keeps.
  SettingsLink settingsLink(program, *station, files, settings::settingsPath(), start, stationOptions);
  if (continueFolder) {
    tk::Text message;
    bool carried = program.Form1.continueLog(*continueFolder, message);
    if (!carried) {
      std::fprintf(stderr, "ravnik: cannot carry on with the log in %s: %s\n", continueFolder->native().c_str(),
                   tk::toUtf8(message).c_str());
      return 1;
    }
    // Unreadable lines, a journal made again: once, before the window is used.
    for (char& c : message)
      if (c == '\r') c = '\n';
    if (!message.empty()) std::fprintf(stderr, "ravnik: %s: %s", continueFolder->native().c_str(), tk::toUtf8(message).c_str());
  }
  int status = QApplication::exec();
  // The Winkeyer leaves host mode, so its paddles key alone again.
  station.reset();
  // Every file is written and synced by the handler that wrote it, and the
  // system drops the folder lock: what is left is memory, which the system
  // frees at once, while taking a log of a million lines and its editor
  // apart piece by piece would keep the operator waiting seconds.
  std::fflush(nullptr);
  std::_Exit(status);
}
