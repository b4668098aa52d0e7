// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/jpeg.h"

#include <QImageReader>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <utility>

#include <jpeglib.h>

namespace view {
namespace {

// libjpeg's default error handler calls exit(); jump back to the decoder instead.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Warnings (level < 0) report damaged data such as a premature end of
    // file; libjpeg would fill the rest with grey, we would rather reject it.
    if (level < 0)
        onError(info);
}

void silence(j_common_ptr) {}

// Everything touched after setjmp() lives here, reached through a reference
// that never changes, so its state is well defined after a longjmp().
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;
};

bool decode(Decoder& d, std::span<const unsigned char> data)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = onError;
    d.errors.base.emit_message = onMessage;
    d.errors.base.output_message = silence;
    if (setjmp(d.errors.escape)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    // libjpeg-turbo expands greyscale to RGB itself; CMYK is refused with an error.
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    const qint64 bytes = qint64(d.info.output_width) * d.info.output_height * 3;
    // A forged header can claim 65500 x 65500; honour Qt's own image size limit.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (d.info.output_components != 3 || (limit > 0 && bytes > limit)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.image = QImage(static_cast<int>(d.info.output_width),
                     static_cast<int>(d.info.output_height), QImage::Format_RGB888);
    if (d.image.isNull()) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

}  // namespace

QImage decodeJpeg(std::span<const unsigned char> data)
{
    if (data.empty())
        return {};
    Decoder d;
    if (!decode(d, data))
        return {};
    return std::move(d.image);
}

}  // namespace view
