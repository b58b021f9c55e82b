/*
 * Manages the buffer's storage: create and loadImage replace it, usePixels drops it for borrowed
 * pixels, and ownPixels restores it.
 */
#include "sequencer/pixel_array.h"

#include <cstring>
#include <string>

#include "platform/image_file.h"
#include "sequencer/message.h"

PixelArray::PixelArray(int w, int h) { create(w, h); }

void PixelArray::create(int w, int h)
{
    // A negative side zeroes both sides, so count is never negative; create(-1, 10) gives 0 x 0
    // with data null.
    if (w < 0 || h < 0) {
        w = 0;
        h = 0;
    }
    width = w;
    height = h;
    count = w * h;
    // Whatever the buffer held before is released first, not kept as
    // spare capacity: a texture list cleared to empty buffers holds no
    // pixels.
    std::vector<uint32_t>().swap(storage_);
    storage_.assign(static_cast<size_t>(count), 0u);
    data = count > 0 ? storage_.data() : nullptr;
}

void PixelArray::usePixels(uint32_t* pixels)
{
    std::vector<uint32_t>().swap(storage_);
    data = pixels;
}

void PixelArray::ownPixels()
{
    // Storage is made only after usePixels released it; otherwise the pixels already held are
    // kept.
    if (storage_.empty()) {
        storage_.assign(static_cast<size_t>(count), 0u);
    }
    data = count > 0 ? storage_.data() : nullptr;
}

void PixelArray::loadImage(const char* fileName)
{
    DecodedImage image;
    std::string failure;
    if (!decodeImageFile(fileName, image, &failure)) {
        // fatalMessage does not return, so the image is read only after a decode that succeeded.
        fatalMessage("Error", "Texture file not found!", failure.c_str());
    }
    width = image.width;
    height = image.height;
    count = width * height;
    storage_ = std::move(image.pixels);
    data = storage_.data();
}
