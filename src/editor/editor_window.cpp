#include "editor/editor_window.h"

#include "app/program.h"
#include "qso/qso_window.h"
#include "toolkit/application.h"

TForm3::TForm3(Program& program)
    : tk::Form(program.app, "Form3"),
      Memo1(add<tk::Memo>("Memo1")),
      Label1(add<tk::Label>("Label1")),
      Image1(add<tk::Image>("Image1")),
      Button1(add<tk::Button>("Button1")),
      Button3(add<tk::Button>("Button3")),
      Button2(add<tk::Button>("Button2")),
      program_(program) {
  caption = tk::fromUtf8("Завершение работы в тесте, проверка и завершение отчёта.");
  geometry = {47, -9, 743, 492};
  font = {11, false};
  Memo1.geometry = {16, 0, 665, 321};
  Memo1.font = {13, true};
  Memo1.tabOrder = 0;
  Memo1.setText("Memo1");
  Label1.geometry = {112, 352, 260, 20};
  Label1.font = {16, true};
  Label1.caption = tk::fromUtf8("Не тяните с отправкой отчёта!");
  Image1.geometry = {408, 328, 65, 81};
  Image1.picture = "editor";
  Button1.geometry = {16, 424, 217, 33};
  Button1.font = {11, true};
  Button1.caption = "Save new  text";
  Button1.tabOrder = 1;
  Button3.geometry = {272, 424, 153, 33};
  Button3.font = {11, true};
  Button3.caption = tk::fromUtf8("Скрыть редактор");
  Button3.tabOrder = 3;
  Button2.geometry = {472, 424, 201, 33};
  Button2.font = {13, true};
  Button2.caption = tk::fromUtf8("Сохранить отчёт и выйти");
  Button2.tabOrder = 2;

  Button2.onClick = [this] { Button2Click(); };
  Button3.onClick = [this] { Button3Click(); };
}

void TForm3::Button2Click() {
  program_.Form2.Button4.click();
  close();
}

void TForm3::Button3Click() { hide(); }
