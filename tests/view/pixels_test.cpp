// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pixels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "resources/embedded.h"
#include "view/jpeg.h"

namespace {

// Aligned room for a picture's bytes, as the embedded arrays are.
struct Buffer {
  std::vector<quint64> words;
  size_t size = 0;
  explicit Buffer(const QByteArray& bytes, size_t shift = 0) : words((size_t(bytes.size()) + shift) / 8 + 1), size(size_t(bytes.size())) {
    std::memcpy(reinterpret_cast<char*>(words.data()) + shift, bytes.constData(), size);
    at = reinterpret_cast<const unsigned char*>(words.data()) + shift;
  }
  const unsigned char* at = nullptr;
  std::span<const unsigned char> span() const { return {at, size}; }
};

QImage sample(bool alpha) {
  QImage image(5, 3, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, QColor(40 * x, 80 * y, 200, alpha ? 60 * x + 10 : 255));
  return image;
}

}  // namespace

// The station window's picture at start is exactly what the decoder makes of
// its JPEG, and it is drawn from the binary's bytes, not from a copy.
TEST(BuiltPixels, TheStationPictureIsItsJpegDecoded) {
  std::span<const unsigned char> bytes = res::station_pixels();
  QImage built = view::builtPixels(bytes);
  ASSERT_FALSE(built.isNull());
  EXPECT_EQ(built.format(), QImage::Format_RGB32);
  EXPECT_EQ(built.constBits(), bytes.data() + 12);
  EXPECT_EQ(built, view::decodeJpeg(res::station_jpg()).convertToFormat(QImage::Format_RGB32));
}

// Back as they went in: opaque ones as RGB32, others as ARGB32.
TEST(BuiltPixels, RoundTrip) {
  for (bool alpha : {false, true}) {
    QImage image = sample(alpha);
    Buffer buffer(view::pixelsOf(image));
    QImage back = view::builtPixels(buffer.span());
    ASSERT_FALSE(back.isNull()) << alpha;
    EXPECT_EQ(back.format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    EXPECT_EQ(back, image.convertToFormat(back.format())) << alpha;
  }
}

// Bytes of another kind give no picture rather than reading past them.
TEST(BuiltPixels, RefusesBytesOfAnotherKind) {
  QByteArray good = view::pixelsOf(sample(true));
  auto with = [&](size_t at, quint32 value) {
    QByteArray b = good;
    qToLittleEndian(value, b.data() + at);
    return b;
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    size_t shift;
  } cases[] = {
      {"empty", QByteArray(), 0},
      {"header only", good.left(12), 0},
      {"one byte short", good.chopped(1), 0},
      {"one byte over", good + '\0', 0},
      {"taller than its bytes", with(4, 4), 0},
      {"zero wide", with(0, 0), 0},
      {"huge", with(0, 1u << 30), 0},
      {"a format of three bytes a pixel", with(8, QImage::Format_RGB888), 0},
      {"misaligned", good, 1},
  };
  for (const Case& c : cases) {
    Buffer buffer(c.bytes, c.shift);
    EXPECT_TRUE(view::builtPixels(buffer.span()).isNull()) << c.what;
  }
  Buffer fine(good);
  EXPECT_FALSE(view::builtPixels(fine.span()).isNull());
}

// Deflated as the build does, the icon's pixels come back whole, in a copy
// of their own; bytes of another kind give no picture.
TEST(InflatedPixels, RoundTripAndBytesOfAnotherKind) {
  QImage image = sample(true);
  QByteArray deflated = qCompress(view::pixelsOf(image), 9);
  auto span = [](const QByteArray& b) { return std::span(reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size())); };
  QImage back = view::inflatedPixels(span(deflated));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back, image.convertToFormat(QImage::Format_ARGB32));
  QByteArray wrong = qCompress(view::pixelsOf(image).chopped(1), 9);
  EXPECT_TRUE(view::inflatedPixels(span(wrong)).isNull());
  EXPECT_TRUE(view::inflatedPixels(span(deflated.left(deflated.size() / 2))).isNull());
  EXPECT_TRUE(view::inflatedPixels(span(view::pixelsOf(image))).isNull());
  for (auto built : {res::ravnik_48_deflated(), res::ravnik_256_deflated()})
    EXPECT_FALSE(view::inflatedPixels(built).isNull());
}
