#include "model/image.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/image_file.h"
#include "sequencer/message.h"

void Image::create(int w, int h)
{
    free();
    const long long count = static_cast<long long>(w) * h;
    if (w < 0 || h < 0 || count > INT_MAX) {
        return;
    }
    // Contents are undefined by contract; the vector zeroes them anyway.
    storage_.assign(static_cast<std::size_t>(count), 0u);
    width = w;
    height = h;
    size = static_cast<int>(count);
    pixels = storage_.data();
}

void Image::load(const char* fileName)
{
    DecodedImage decoded;
    std::string failure;
    if (!decodeImageFile(fileName, decoded, &failure)) {
        fatalMessage("Error", "Texture file not found!", failure.c_str());
    }
    free();
    width = decoded.width;
    height = decoded.height;
    size = width * height;
    storage_ = std::move(decoded.pixels);
    pixels = storage_.data();
}

void Image::fill(uint32_t value)
{
    // One straight fill: no pixel is read, so the order of the writes does
    // not show.
    if (size > 0) {
        std::fill_n(pixels, size, value);
    }
}

uint32_t* Image::setPixels(uint32_t* p)
{
    std::vector<uint32_t>().swap(storage_);
    pixels = p;
    return p;
}

void Image::free()
{
    std::vector<uint32_t>().swap(storage_);
    pixels = nullptr;
    width = 0;
    height = 0;
    size = 0;
}
