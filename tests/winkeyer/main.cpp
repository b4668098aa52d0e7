// SPDX-License-Identifier: GPL-3.0-or-later
// The Winkeyer emulator for the end-to-end scripts: prints its device's path,
// logs the host's doings to --log, and takes the operator's from --control,
// a FIFO, one a line: break-in, xoff, xon, pot N, garbage, silent, answer,
// vanish, back. Ends at SIGTERM or "quit".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "emulator.h"

int main(int argc, char** argv) {
  wkemu::Options options;
  std::string control;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--log") options.logFile = value;
    else if (name == "--control") control = value;
    else if (name == "--revision") options.revision = std::stoi(value);
    else if (name == "--char-ms") options.charMs = std::stoi(value);
    else {
      std::fprintf(stderr, "usage: winkeyer_emulator --control FIFO [--log FILE] [--revision N] [--char-ms MS]\n");
      return 2;
    }
  }
  if (control.empty()) {
    std::fprintf(stderr, "winkeyer_emulator: --control FIFO needed\n");
    return 2;
  }
  wkemu::Emulator device(options);
  std::printf("%s\n", device.path().c_str());
  std::fflush(stdout);
  // Opened for writing too, so that a writer closing it is no end of file.
  int fd = open(control.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror(control.c_str());
    return 1;
  }
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    std::string word = line.substr(0, line.find(' '));
    std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    line.clear();
    if (word == "break-in") device.breakIn();
    else if (word == "xoff") device.holdXoff(true);
    else if (word == "xon") device.holdXoff(false);
    else if (word == "pot") device.turnPot(std::stoi(arg));
    else if (word == "garbage") device.sendRaw(std::string("\x00\x7f\x1b\x01\x03Z", 6));
    else if (word == "silent") device.answerOpen(false);
    else if (word == "answer") device.answerOpen(true);
    else if (word == "vanish") device.vanish();
    else if (word == "back") device.comeBack(10'000);
    else if (word == "quit") break;
  }
  return 0;
}
