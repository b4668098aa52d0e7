#include <QApplication>

#include "app/program.h"
#include "toolkit/files.h"
#include "view/platform.h"
#include "view/program_view.h"

int main(int argc, char** argv) {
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
