// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-icon-png: writes the program's own window icon (the 32 x 32 pixels of
// resources/icon.cpp) as PNG files for the hicolor icon theme, so that the
// menu, the file manager and the window show one and the same picture.
//
//   quillo-icon-png OUTDIR SIZE...    writes OUTDIR/quillo-SIZE.png for each SIZE
//
// Scaling is by area averaging (a box filter): each pixel of the new picture
// is the mean of the icon's pixels under it, each weighted by the share of
// its area that it covers, colours weighted by their alpha. At whole
// multiples of 32 (64, 128, 256) every icon pixel becomes an exact square
// block, so the drawing stays sharp; at 16 each pixel is the mean of a 2 x 2
// block; at 48 the rows and columns that straddle two icon pixels blend them.
// Build-time only: the program never runs this.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/icon.h"

// The length of [aStart, aEnd) and [bStart, bEnd) in common.
static int64_t Overlap(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd)
{
    int64_t start = aStart > bStart ? aStart : bStart;
    int64_t end = aEnd < bEnd ? aEnd : bEnd;
    return end > start ? end - start : 0;
}

static uint32_t RoundedQuotient(uint64_t numerator, uint64_t denominator)
{
    return (uint32_t)((numerator + denominator / 2) / denominator);
}

// The icon at size x size, as 0xAARRGGBB pixels, rows from the top. Lengths
// are counted on a grid of ICON_SIZE * size units a side: an icon pixel is
// size units wide, a new pixel ICON_SIZE units, so every weight is a whole
// number and the result does not depend on rounding along the way.
static std::vector<uint32_t> ScaledIcon(const uint32_t* icon, int size)
{
    std::vector<uint32_t> out((size_t)size * size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint64_t alphaSum = 0, area = 0;
            uint64_t colourSum[3] = {0, 0, 0}; // red, green, blue, times alpha
            for (int sy = 0; sy < ICON_SIZE; sy++) {
                int64_t h = Overlap((int64_t)y * ICON_SIZE, (int64_t)(y + 1) * ICON_SIZE,
                                    (int64_t)sy * size, (int64_t)(sy + 1) * size);
                if (h == 0)
                    continue;
                for (int sx = 0; sx < ICON_SIZE; sx++) {
                    int64_t w = Overlap((int64_t)x * ICON_SIZE, (int64_t)(x + 1) * ICON_SIZE,
                                        (int64_t)sx * size, (int64_t)(sx + 1) * size);
                    if (w == 0)
                        continue;
                    uint32_t p = icon[sy * ICON_SIZE + sx];
                    uint64_t weight = (uint64_t)(w * h);
                    uint64_t alpha = p >> 24;
                    area += weight;
                    alphaSum += weight * alpha;
                    for (int c = 0; c < 3; c++)
                        colourSum[c] += weight * alpha * ((p >> (16 - 8 * c)) & 0xFF);
                }
            }
            uint32_t pixel = 0; // fully transparent
            if (alphaSum > 0) {
                pixel = RoundedQuotient(alphaSum, area) << 24;
                for (int c = 0; c < 3; c++)
                    pixel |= RoundedQuotient(colourSum[c], alphaSum) << (16 - 8 * c);
            }
            out[(size_t)y * size + x] = pixel;
        }
    }
    return out;
}

// Writes the pixels as an 8-bit RGBA PNG; 1 when the file was written.
static int WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int size)
{
    std::vector<png_byte> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        rgba[i * 4 + 0] = (png_byte)(pixels[i] >> 16);
        rgba[i * 4 + 1] = (png_byte)(pixels[i] >> 8);
        rgba[i * 4 + 2] = (png_byte)pixels[i];
        rgba[i * 4 + 3] = (png_byte)(pixels[i] >> 24);
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)size;
    image.height = (png_uint_32)size;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        fprintf(stderr, "quillo-icon-png: %s: %s\n", path.c_str(), image.message);
        return 0;
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fputs("Usage: quillo-icon-png OUTDIR SIZE...\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; i++) {
        char* end = nullptr;
        long size = strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != 0 || size < 1 || size > 1024) {
            fprintf(stderr, "quillo-icon-png: %s: not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        std::string path = folder + "/quillo-" + std::to_string(size) + ".png";
        if (!WritePng(path, ScaledIcon(QuilloIconPixels(), (int)size), (int)size))
            return 1;
    }
    return 0;
}
