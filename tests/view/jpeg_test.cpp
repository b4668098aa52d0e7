// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/jpeg.h"

#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(std::span<const unsigned char> s) { return Bytes(s.begin(), s.end()); }

// Encodes a solid-colour picture with libjpeg so tests control the input exactly.
Bytes encodeSolid(int width, int height, int components, const unsigned char* pixel)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and a size of 0, libjpeg allocates the output itself and replaces it as
    // the data grows. Both variables are final only after jpeg_finish_compress, so the copy into a
    // vector waits until then, and the buffer is ours to release with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Picks the JPEG's own colour space from in_color_space, so that must be set first. It also
    // loads default quantisation tables, so the quality is set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row serves for the whole picture. With three components the index runs 0 1 2 0 1 2,
    // which repeats the pixel across the row.
    Bytes row(static_cast<std::size_t>(width * components));
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = pixel[i % static_cast<std::size_t>(components)];
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::size_t distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST(DecodeJpeg, StationPictureIs160By91AndNotUniform)
{
    const QImage image = view::decodeJpeg(res::station_jpg());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 160);
    EXPECT_EQ(image.height(), 91);
    // The right size alone would also pass for a blank or flat picture, so the number of colours
    // shows that pixels were really decoded.
    EXPECT_GT(distinctColours(image), 50u);
}

TEST(DecodeJpeg, EditorPictureIs60By77AndNotUniform)
{
    const QImage image = view::decodeJpeg(res::editor_jpg());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 60);
    EXPECT_EQ(image.height(), 77);
    EXPECT_GT(distinctColours(image), 50u);
}

TEST(DecodeJpeg, KeepsColourChannelsInOrder)
{
    // Three values far apart: with red and blue swapped, red would read about 40 instead of 230,
    // well outside the tolerance of 4 left for lossy coding.
    const unsigned char red[] = {230, 20, 40};
    const QImage image = view::decodeJpeg(encodeSolid(16, 8, 3, red));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 8));
    const QColor c = image.pixelColor(5, 3);
    EXPECT_NEAR(c.red(), 230, 4);
    EXPECT_NEAR(c.green(), 20, 4);
    EXPECT_NEAR(c.blue(), 40, 4);
}

TEST(DecodeJpeg, ExpandsGreyscaleToRgb)
{
    const unsigned char grey[] = {100};
    // Neither 9 nor 13 is a multiple of the 8-pixel JPEG block, so the edge blocks are padded and
    // the decoder must still give the true size.
    const QImage image = view::decodeJpeg(encodeSolid(9, 13, 1, grey));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(9, 13));
    const QColor c = image.pixelColor(4, 6);
    EXPECT_NEAR(c.red(), 100, 2);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
}

TEST(DecodeJpeg, EmptyDataGivesNullImage)
{
    EXPECT_TRUE(view::decodeJpeg({}).isNull());
    // A valid pointer with length 0: the length decides, not the pointer.
    const unsigned char one = 0xFF;
    EXPECT_TRUE(view::decodeJpeg({&one, 0}).isNull());
}

TEST(DecodeJpeg, TruncatedDataGivesNullImage)
{
    const Bytes whole = bytesOf(res::station_jpg());
    ASSERT_GT(whole.size(), 100u);
    // Header only, mid-scan, and just the end-of-image marker missing.
    for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{40}, whole.size() / 2,
                               whole.size() - 2}) {
        const std::span<const unsigned char> cut(whole.data(), length);
        // libjpeg by itself takes data that runs out as a warning and fills in the rest, so a null
        // image here needs the decoder to count that as failure.
        EXPECT_TRUE(view::decodeJpeg(cut).isNull()) << "length " << length;
    }
}

TEST(DecodeJpeg, GarbageGivesNullImage)
{
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes garbage(4096);
    for (auto& b : garbage)
        b = static_cast<unsigned char>(random());
    EXPECT_TRUE(view::decodeJpeg(garbage).isNull());

    // A valid start-of-image marker followed by noise.
    garbage[0] = 0xFF;
    garbage[1] = 0xD8;
    EXPECT_TRUE(view::decodeJpeg(garbage).isNull());

    const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_TRUE(view::decodeJpeg(text).isNull());
}

TEST(DecodeJpeg, DamagedBytesNeverCrash)
{
    const Bytes whole = bytesOf(res::editor_jpg());
    std::size_t rejected = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        Bytes damaged = whole;
        // The mask is not zero, so the byte at i really changes: 0xFF, which starts each marker,
        // becomes 0x5A. Each round damages a fresh copy in one place only.
        damaged[i] ^= 0xA5;
        // Both outcomes are allowed, since a changed byte in the pixel data may still decode. What
        // comes back must be either null or a picture in the usual format.
        const QImage image = view::decodeJpeg(damaged);
        if (image.isNull())
            ++rejected;
        else
            EXPECT_EQ(image.format(), QImage::Format_RGB888);
    }
    // Damage in the headers at least must be noticed.
    EXPECT_GT(rejected, 0u);
}

TEST(DecodeJpeg, ProducesRgb888)
{
    EXPECT_EQ(view::decodeJpeg(res::editor_jpg()).format(), QImage::Format_RGB888);
}

}  // namespace
