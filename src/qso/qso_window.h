#pragma once
// The QSO window: the clock, the contact fields, the line composer and the
// record button.
#include "toolkit/form.h"

class Program;

class TForm2 : public tk::Form {
 public:
  explicit TForm2(Program& program);

  tk::Image& Image1;
  tk::Button& Button2;
  tk::Button& Button4;

  void Button2Click();
  void Button4Click();
  void FormClose();

 private:
  Program& program_;
};
