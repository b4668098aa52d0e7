#pragma once
// The report editor: shows, corrects, saves and finishes the report file.
#include "toolkit/form.h"

class Program;

class TForm3 : public tk::Form {
 public:
  explicit TForm3(Program& program);

  tk::Memo& Memo1;
  tk::Label& Label1;
  tk::Image& Image1;
  tk::Button& Button1;
  tk::Button& Button3;
  tk::Button& Button2;

  void Button2Click();
  void Button3Click();

 private:
  Program& program_;
};
