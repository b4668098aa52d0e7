// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: turns a picture the program shows at start (the window
// icon, the station window's picture) into the pixels Qt draws from, so that
// no picture is decoded while the program starts.
//
//   ravnik_pixels IN.png|IN.jpg OUT [deflated]
//
// The JPEG is decoded by the program's own decoder, so the pixels are those
// it would show. OUT is read by view::builtPixels(), or deflated (qCompress)
// by view::inflatedPixels(): pixels the window system takes once and keeps,
// so the program need not hold them.
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <span>

#include "view/jpeg.h"
#include "view/pixels.h"

int main(int argc, char** argv) {
  bool deflated = argc == 4 && std::strcmp(argv[3], "deflated") == 0;
  if (argc != 3 && !deflated) {
    std::fprintf(stderr, "usage: ravnik_pixels IN.png|IN.jpg OUT [deflated]\n");
    return 2;
  }
  QString in = QString::fromLocal8Bit(argv[1]);
  QImage image;
  if (in.endsWith(QLatin1String(".jpg"))) {
    QFile file(in);
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray bytes = file.readAll();
      image = view::decodeJpeg(std::span(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())));
    }
  } else {
    image.load(in, "PNG");
  }
  if (image.isNull()) {
    std::fprintf(stderr, "ravnik_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  QByteArray out = view::pixelsOf(image);
  if (deflated) out = qCompress(out, 9);
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() || !file.flush()) {
    std::fprintf(stderr, "ravnik_pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
