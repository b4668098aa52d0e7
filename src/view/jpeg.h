// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <span>

namespace view {

// Decodes a baseline or progressive JPEG (colour or greyscale) into a
// QImage::Format_RGB888 image. Returns a null QImage for empty, truncated or
// otherwise damaged data; never aborts the process.
QImage decodeJpeg(std::span<const unsigned char> data);

}  // namespace view
