// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pixels.h"

#include <QtEndian>
#include <cstdint>

namespace view {

namespace {

// Turns an image into flat bytes and back. A 12-byte header holds width, height and format as
// little-endian 32-bit numbers; the rows follow at 4 bytes a pixel, without padding.
constexpr size_t kHeader = 12;
constexpr int kLargest = 4096;

quint32 word(std::span<const unsigned char> bytes, size_t at) { return qFromLittleEndian<quint32>(bytes.data() + at); }

}  // namespace

QByteArray pixelsOf(const QImage& image) {
  QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QByteArray out(kHeader, '\0');
  qToLittleEndian(quint32(pixels.width()), out.data());
  qToLittleEndian(quint32(pixels.height()), out.data() + 4);
  qToLittleEndian(quint32(pixels.format()), out.data() + 8);
  for (int y = 0; y < pixels.height(); ++y)
    out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 4);
  return out;
}

QImage builtPixels(std::span<const unsigned char> bytes) {
  if (bytes.size() < kHeader) return {};
  quint32 width = word(bytes, 0), height = word(bytes, 4), format = word(bytes, 8);
  bool known = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
  // The size must match exactly: 2 by 3 pixels need 12 + 24 = 36 bytes. QImage also wants 32-bit
  // pixel data aligned to 4 bytes.
  if (!known || width == 0 || height == 0 || width > kLargest || height > kLargest ||
      bytes.size() != kHeader + size_t(width) * height * 4 || reinterpret_cast<std::uintptr_t>(bytes.data() + kHeader) % 4)
    return {};
  // The image borrows the bytes, so they must outlive it and its shallow copies.
  return QImage(bytes.data() + kHeader, int(width), int(height), qsizetype(width) * 4, QImage::Format(format));
}

QImage inflatedPixels(std::span<const unsigned char> deflated) {
  QByteArray bytes = qUncompress(deflated.data(), qsizetype(deflated.size()));
  // The deep copy is needed because the inflated bytes go when this returns.
  return builtPixels({reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())}).copy();
}

}  // namespace view
