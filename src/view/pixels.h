// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures decoded when the program is built: what the window system and
// Qt's raster engine take as they are, kept in the binary.
#include <QByteArray>
#include <QImage>
#include <span>

namespace view {

// The bytes of `image` for the build: width, height and QImage format (32
// bits each, little-endian), then the rows, 4 bytes a pixel in this
// machine's order. Opaque pictures as RGB32, which a pixmap keeps as it
// is; others as ARGB32, which the window system takes an icon in.
QByteArray pixelsOf(const QImage& image);

// The picture over those bytes, not copied: they must stay (embedded data
// does) and be aligned to 4 bytes. A null image for bytes of another kind.
QImage builtPixels(std::span<const unsigned char> bytes);

// The picture of those bytes deflated by qCompress(), in a copy of its own.
// A null image for bytes of another kind.
QImage inflatedPixels(std::span<const unsigned char> deflated);

}  // namespace view
