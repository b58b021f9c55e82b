/*
 * Writes PNG files for tests through libpng, either a full 8-bit RGBA image from packed words or
 * only the signature and header for a chosen size. Both functions take the same steps: open the
 * file, create the write and info structs, and arm setjmp so that a libpng error jumps back and
 * turns into false. They then write, destroy the structs and close the file on every path after
 * the open.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG; false when the file cannot
// be written. For test fixtures and reference frames.
inline bool writePng(const char* path, const uint32_t* pixels, int width, int height)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // One row of width*4 bytes is reused for every image row, and the size_t cast keeps the
    // product out of int range.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                png_byte* out = &row[static_cast<size_t>(x) * 4];
                // Each word is split into the row as R, G, B, then A: 0x80FF0000 becomes the bytes
                // FF 00 00 80.
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
                out[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// The start of a PNG that declares width x height pixels: the signature and
// the header chunk, nothing more. For the refusal of sizes no one can load.
inline bool writePngHeader(const char* path, uint32_t width, uint32_t height)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) != 0) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        // Raising the user limits to the requested size keeps libpng's header check from refusing
        // large dimensions. No image data or end chunk follows the header.
        png_set_user_limits(png, width, height);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}
