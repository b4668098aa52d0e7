// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "cluster/band_map.h"
#include "editor/editor_window.h"
#include "logtable/log_window.h"
#include "qso/qso_window.h"
#include "station/station_window.h"
#include "settings/settings_window.h"
#include "tour/tour_window.h"

// Builds the windows in member declaration order, handing each this Program, and only then binds
// the public references. A window's constructor therefore can't use Form1, Form2 or the others;
// work across windows waits for the attach() calls.
Program::Program(tk::Services services)
    : app(services),
      form1_(std::make_unique<TForm1>(*this)),
      form2_(std::make_unique<TForm2>(*this)),
      form3_(std::make_unique<TForm3>(*this)),
      tourWindow_(std::make_unique<TourWindow>(*this)),
      settingsWindow_(std::make_unique<SettingsWindow>(*this)),
      logWindow_(std::make_unique<LogWindow>(*this)),
      bandMap_(std::make_unique<BandMap>(*this)),
      Form1(*form1_),
      Form2(*form2_),
      Form3(*form3_),
      tourWindow(*tourWindow_),
      settingsWindow(*settingsWindow_),
      logWindow(*logWindow_),
      bandMap(*bandMap_) {
  // Order matters: each attach() may wrap a handler set earlier, as BandMap's does.
  tourWindow.attach();
  settingsWindow.attach();
  logWindow.attach();
  bandMap.attach();
  Form1.show();
}

// Here the window classes are included, as unique_ptr needs to delete them.
Program::~Program() = default;
