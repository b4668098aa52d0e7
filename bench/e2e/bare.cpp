// SPDX-License-Identifier: GPL-3.0-or-later
// The bare references of the end-to-end benchmark: what a plain Qt program
// (or a plain write) costs for the same visible work, run under the same X
// server in the same run as the program.
//
//   ravnik_bare label [edit]      a window of one label set every second (and
//                                 a line edit with the keyboard, its caret
//                                 blinking)
//   ravnik_bare station           the station window's controls written plainly
//                                 in Qt: its boxes, labels, buttons, fonts,
//                                 picture and a window icon of the same sizes
//   ravnik_bare editor FILE       a window whose button (Enter) opens FILE in a
//                                 QPlainTextEdit window, beside a ticking clock
//   ravnik_bare finish FILE [ADIF]
//                                 appends a line to FILE: write, fsync, rename;
//                                 and ADIF's bytes the same way, unchanged
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The clock every window of the program shows, once a second.
QLabel* clockLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  auto show = [label] { label->setText(QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss"))); };
  // Text from the first paint on, as any window of the program has.
  show();
  auto* timer = new QTimer(label);
  QObject::connect(timer, &QTimer::timeout, label, show);
  timer->start(1000);
  return label;
}

int label(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(733, 252);
  clockLabel(&window)->setGeometry(16, 8, 120, 20);
  bool edit = argc > 2 && std::strcmp(argv[2], "edit") == 0;
  if (edit) {
    auto* box = new QLineEdit(&window);
    box->setGeometry(16, 40, 120, 21);
    box->setFocus();
  }
  window.show();
  if (edit) window.activateWindow();
  return QApplication::exec();
}

// An opaque picture or an icon of that size, drawn once.
QImage filled(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, 255));
  return image;
}

int station(int argc, char** argv) {
  QApplication app(argc, argv);
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(filled(48, 48, QImage::Format_ARGB32)));
  icon.addPixmap(QPixmap::fromImage(filled(256, 256, QImage::Format_ARGB32)));
  QApplication::setWindowIcon(icon);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(583 - 8, 442 - 27);
  QFont plain = window.font(), bold = plain;
  plain.setPixelSize(11);
  bold.setPixelSize(11);
  bold.setBold(true);
  window.setFont(plain);
  struct Box { int left, top, width; const char* text; };
  for (Box b : {Box{104, 8, 69, "CALLSIGN: "}, {112, 72, 67, "LOCATION:"}, {112, 131, 40, "NAME:"},
                {112, 189, 64, "ADDRESS:"}, {113, 245, 63, "SOAPBOX:"}, {336, 144, 72, "korvane.example"}}) {
    auto* l = new QLabel(QString::fromLatin1(b.text), &window);
    l->setFont(bold);
    l->setGeometry(b.left, b.top, b.width, 13);
  }
  QLineEdit* first = nullptr;
  for (Box b : {Box{24, 32, 217, "q3aaa"}, {24, 104, 217, "aa00aa"}, {24, 160, 217, "A. Sample"},
                {24, 208, 465, "PO Box 0, Sample Town"}, {24, 264, 465, " E-mail: none"},
                {24, 296, 465, " 5 W, wire antenna"}}) {
    auto* e = new QLineEdit(QString::fromLatin1(b.text), &window);
    e->setFont(bold);
    e->setGeometry(b.left, b.top, b.width, 21);
    if (!first) first = e;
  }
  auto* picture = new QLabel(&window);
  picture->setGeometry(304, 32, 161, 97);
  picture->setPixmap(QPixmap::fromImage(filled(161, 97, QImage::Format_RGB32)));
  for (Box b : {Box{288, 360, 137, "Generate "}, {464, 360, 97, "Cancel"}}) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), &window);
    button->setFont(bold);
    button->setGeometry(b.left, b.top, b.width, 25);
  }
  window.move(155, 18);
  window.show();
  window.activateWindow();
  first->setFocus();
  return QApplication::exec();
}

int editor(int argc, char** argv, const char* file) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(733, 252);
  clockLabel(&window)->setGeometry(16, 8, 120, 20);
  auto* open = new QPushButton(QStringLiteral("Open"), &window);
  open->setGeometry(16, 40, 120, 25);
  open->setDefault(true);
  QWidget text;
  text.setWindowTitle(QStringLiteral("Bare editor"));
  text.resize(735, 465);
  auto* edit = new QPlainTextEdit(&text);
  auto* layout = new QVBoxLayout(&text);
  layout->addWidget(edit);
  QObject::connect(open, &QPushButton::clicked, [&] {
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = f.readAll();
    bytes.replace('\r', '\n');
    // A single-byte code page, as the report's.
    edit->setPlainText(QString::fromLatin1(bytes));
    text.show();
    // The keyboard in the text, its caret blinking, as in the program.
    text.activateWindow();
    edit->setFocus();
  });
  window.show();
  open->setFocus();
  return QApplication::exec();
}

bool readWhole(const char* file, std::string& bytes) {
  FILE* in = std::fopen(file, "rb");
  if (!in) return false;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
  return std::fclose(in) == 0;
}

// Written beside `file`, synced and renamed over it.
bool replaceWith(const char* file, const std::string& bytes) {
  std::string temp = std::string(file) + ".saving";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return false;
  return std::rename(temp.c_str(), file) == 0;
}

// Both files are read first, as the program holds the report's text before
// the click; the milliseconds of the start are printed, the end is the
// process's.
int finish(const char* report, const char* adif) {
  std::string text, export_;
  if (!readWhole(report, text) || (adif && !readWhole(adif, export_))) return 1;
  std::printf("%lld\n", nowMs());
  std::fflush(stdout);
  text += "\rEND-OF-LOG:";
  if (!replaceWith(report, text) || (adif && !replaceWith(adif, export_))) return 1;
  // The new names on disk with their folder.
  std::string name = report, folder = name.rfind('/') == std::string::npos ? "." : name.substr(0, name.rfind('/'));
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  return dir >= 0 && ::fsync(dir) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "label") return label(argc, argv);
  if (mode == "station") return station(argc, argv);
  if (mode == "editor" && argc > 2) return editor(argc, argv, argv[2]);
  if (mode == "finish" && argc > 2) return finish(argv[2], argc > 3 ? argv[3] : nullptr);
  std::fprintf(stderr, "usage: ravnik_bare label | station | editor FILE | finish FILE [ADIF]\n");
  return 2;
}
