#include "qso/qso_window.h"

#include "app/program.h"
#include "editor/editor_window.h"
#include "station/station_window.h"
#include "toolkit/application.h"

TForm2::TForm2(Program& program)
    : tk::Form(program.app, "Form2"),
      Image1(add<tk::Image>("Image1")),
      Button2(add<tk::Button>("Button2")),
      Button4(add<tk::Button>("Button4")),
      program_(program) {
  caption = "QSO";
  geometry = {109, 71, 733, 424};
  font = {11, true};
  Image1.geometry = {536, 80, 177, 97};
  Image1.picture = "station";
  Button2.geometry = {400, 360, 265, 33};
  Button2.font = font;
  Button2.caption = tk::fromUtf8("Просмотр и редактирование отчёта.");
  Button2.tabOrder = 14;
  Button4.geometry = {536, 8, 113, 33};
  Button4.font = font;
  Button4.caption = "Close";
  Button4.tabOrder = 15;
  Button4.setVisible(false);

  Button2.onClick = [this] { Button2Click(); };
  Button4.onClick = [this] { Button4Click(); };
  onClose = [this] { FormClose(); };
}

void TForm2::Button2Click() { program_.Form3.show(); }

void TForm2::Button4Click() { close(); }

// Any close of this window ends the program.
void TForm2::FormClose() { program_.Form1.Button2.click(); }
