// SPDX-License-Identifier: GPL-3.0-or-later
// The theme icons quillo-icon-png made at build time (QUILLO_ICON_DIR), read
// back and held against the window icon's own pixels: the 32 px file is the
// icon itself, colour for colour; the up-scaled ones repeat each pixel as a
// square block; the 16 px one averages 2 x 2 blocks; the 48 px one keeps the
// pixels that lie within one icon pixel and blends the others strictly
// between the icon pixels they straddle.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/icon.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // 0xAARRGGBB, rows from the top
    uint32_t At(int x, int y) const { return argb[(size_t)y * width + x]; }
};

// Reads QUILLO_ICON_DIR/quillo-SIZE.png; an empty picture when it cannot.
Picture ReadIcon(int size)
{
    std::string path = std::string(QUILLO_ICON_DIR) + "/quillo-" + std::to_string(size) + ".png";
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        picture.argb.push_back((uint32_t)rgba[i + 3] << 24 | (uint32_t)rgba[i] << 16 |
                               (uint32_t)rgba[i + 1] << 8 | rgba[i + 2]);
    return picture;
}

uint32_t IconAt(int x, int y)
{
    return QuilloIconPixels()[y * ICON_SIZE + x];
}

uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

TEST(ThemeIcons, AreSquareOfTheirSize)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        Picture picture = ReadIcon(size);
        EXPECT_EQ(picture.width, size);
        EXPECT_EQ(picture.height, size);
    }
}

TEST(ThemeIcons, WholeMultiplesRepeatEachIconPixelAsABlock)
{
    for (int size : {32, 64, 128, 256}) {
        Picture picture = ReadIcon(size);
        ASSERT_EQ(picture.width, size);
        int block = size / ICON_SIZE;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                ASSERT_EQ(picture.At(x, y), IconAt(x / block, y / block))
                    << "size " << size << " at " << x << "," << y;
    }
}

TEST(ThemeIcons, SixteenIsTheMeanOfEachTwoByTwoBlock)
{
    Picture picture = ReadIcon(16);
    ASSERT_EQ(picture.width, 16);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            for (int shift : {24, 16, 8, 0}) {
                uint32_t sum = Channel(IconAt(2 * x, 2 * y), shift) + Channel(IconAt(2 * x + 1, 2 * y), shift) +
                               Channel(IconAt(2 * x, 2 * y + 1), shift) +
                               Channel(IconAt(2 * x + 1, 2 * y + 1), shift);
                // The icon is opaque, so the colour mean is the plain mean.
                ASSERT_EQ(Channel(picture.At(x, y), shift), (sum + 2) / 4)
                    << "at " << x << "," << y << " channel " << shift;
            }
        }
    }
}

// At 48 pixels, pixel 3k + 0 lies within icon pixel 2k and 3k + 2 within
// 2k + 1; pixel 3k + 1 straddles the two.
TEST(ThemeIcons, FortyEightKeepsWholePixelsAndBlendsStraddlingOnes)
{
    Picture picture = ReadIcon(48);
    ASSERT_EQ(picture.width, 48);
    auto iconSpan = [](int i, int* first, int* last) {
        *first = i / 3 * 2 + (i % 3 == 2 ? 1 : 0);
        *last = i / 3 * 2 + (i % 3 == 0 ? 0 : 1);
    };
    for (int y = 0; y < 48; y++) {
        for (int x = 0; x < 48; x++) {
            int x0, x1, y0, y1;
            iconSpan(x, &x0, &x1);
            iconSpan(y, &y0, &y1);
            uint32_t p = picture.At(x, y);
            if (x0 == x1 && y0 == y1) {
                ASSERT_EQ(p, IconAt(x0, y0)) << "at " << x << "," << y;
                continue;
            }
            for (int shift : {16, 8, 0}) {
                uint32_t low = 255, high = 0;
                for (int sy = y0; sy <= y1; sy++)
                    for (int sx = x0; sx <= x1; sx++) {
                        low = std::min(low, Channel(IconAt(sx, sy), shift));
                        high = std::max(high, Channel(IconAt(sx, sy), shift));
                    }
                // Every icon pixel under it has a share, so where they differ
                // the blend lies strictly between them.
                if (low == high) {
                    ASSERT_EQ(Channel(p, shift), low) << "at " << x << "," << y;
                } else {
                    ASSERT_GT(Channel(p, shift), low) << "at " << x << "," << y;
                    ASSERT_LT(Channel(p, shift), high) << "at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
