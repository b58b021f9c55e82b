#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image decoded to 0xAARRGGBB words (bytes blue, green, red, alpha in
// memory), rows packed top to bottom.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Opens an image file, detects its format from its signature and decodes it.
// PNG is the one format understood. Palettes, grey and transparency chunks
// are expanded, 16-bit samples are cut to 8 bits, images without alpha get
// alpha 255, and no gamma correction is applied: the pixels are as stored.
// Returns false, leaving `out` unspecified, when the file is missing,
// unreadable, of an unknown format, truncated or corrupt, when it declares
// more than 16384 pixels a side or 2048 x 2048 in all, or when its pixels do
// not fit in memory; then `failure`, when given, gets one line for the user:
// the path and the cause ("cannot be opened" with the system's reason, "not
// a PNG file", "truncated", "too large" with the declared size, "damaged"
// with the decoder's finding). Ancillary chunks other than transparency are
// skipped unread: what a file costs is bounded by its declared size.
bool decodeImageFile(const char* path, DecodedImage& out, std::string* failure = nullptr);
