#pragma once

#include <cstdint>
#include <vector>

// The pixel buffer of the 3D code: render targets, material textures and
// flare sprites. Pixels are 0xAARRGGBB words, rows packed top to bottom.
// Pixels made by create or load belong to the image and go with it.
class Image {
public:
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int size = 0;
    // How drawSprite draws this image when it is the sprite; never changed
    // here.
    int spriteMode = 0;

    Image() = default;
    Image(int w, int h) { create(w, h); }
    // The pixel pointer refers to the image's own storage.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // w x h pixels of undefined value. Dimensions that are negative or whose
    // product does not fit in an int leave the image empty.
    void create(int w, int h);
    // Decodes an image file. A file that is missing or cannot be decoded
    // ends the program with "Texture file not found!".
    void load(const char* fileName);
    // Every pixel = value.
    void fill(uint32_t value);
    // Drops the pixels; the image is empty afterwards.
    void free();

    uint32_t* getPixels() const { return pixels; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getSize() const { return size; }
    // Points the image at pixels it does not own, as many as its size, and
    // releases its own; returns p.
    uint32_t* setPixels(uint32_t* p);

    // Blits of a sprite or a flare centred on (x, y), tested against the
    // shared depth buffer; defined with the renderer in render/.
    void drawSprite(Image* sprite, int x, int y, float z, int alpha);
    void drawFlare(Image* flare, int x, int y, float z, int brightness);

private:
    std::vector<uint32_t> storage_;
};
