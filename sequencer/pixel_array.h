#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class PixelArray;

// The tiles of a mosaic, as an effect owns its loaded textures.
using TileList = std::span<const std::unique_ptr<PixelArray>>;

// A 32-bit pixel buffer: 0xAARRGGBB words, rows top to bottom with no gap,
// pixel (x, y) at index y * width + x.
//
// `data` normally points at the buffer's own storage, but an effect may be
// pointed at pixels it does not own, of the same size (see usePixels).
class PixelArray {
public:
    uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    int count = 0;

    PixelArray() = default;
    PixelArray(int w, int h);
    ~PixelArray() = default;
    PixelArray(const PixelArray&) = delete;
    PixelArray& operator=(const PixelArray&) = delete;

    // Gives the buffer storage for w x h pixels, cleared to 0, in place of
    // any it had.
    void create(int w, int h);
    // Points the buffer at pixels it does not own, at least as many as its
    // own count, and releases its own storage.
    void usePixels(uint32_t* pixels);
    // Points the buffer at storage of its own again: what it had, or new
    // storage cleared to 0 when usePixels released it.
    void ownPixels();
    // True while `data` is the buffer's own storage (or null, without any).
    bool ownsPixels() const { return data == (storage_.empty() ? nullptr : storage_.data()); }
    uint32_t* getPixels() const { return data; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Decodes an image file into this buffer. A file that cannot be read or
    // decoded ends the program with "Texture file not found!".
    void loadImage(const char* fileName);

    // Compositing of a source onto this buffer, one operation per blend
    // mode. Each covers this buffer's pixels, or fewer when the other buffer
    // is smaller.
    void copyFrom(const PixelArray& source);                  // mode 0
    void addScaled(const PixelArray& source, int amount);     // mode 1
    void subtractScaled(const PixelArray& source, int amount); // mode 2
    void alphaBlend(const PixelArray& source, int amount);    // mode 3
    void difference(PixelArray& target, int amount) const;    // mode 4
    void copyNonZero(const PixelArray& source);               // mode 5
    void blur(PixelArray& target, int amount) const;          // mode 6, radius 8

    // Redraws the source as 16 x 16 tiles chosen by the luminance of each
    // cell's centre pixel and tinted by it. The source may be this buffer.
    void luminanceMosaic(const PixelArray& source, TileList tiles);
    // One tile for every cell of the full 512 x 384 frame, tinted by the
    // source's cell centres.
    void tileMosaic(const PixelArray& source, const PixelArray& tile);

private:
    std::vector<uint32_t> storage_;
};

// The mosaic behind `PixelArray::luminanceMosaic`: cells of tileW x tileH
// over the frame but for its last 16 columns and rows; the centre of each
// cell is read from src just before the cell is drawn, so src may be dst.
// Cells whose tile is missing or smaller than tileW x tileH are left as they
// were.
void drawLuminanceMosaic(uint32_t* dst, int width, int height, TileList tiles, int tileW,
                         int tileH, const uint32_t* src);
void drawTileMosaic(uint32_t* dst, int width, int height, const uint32_t* tile, int tileW, int tileH,
                    const uint32_t* src);
