#include "platform/image_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Images beyond this many pixels a side are refused before any allocation;
// nothing the demo reads comes near it.
constexpr png_uint_32 kMaxSide = 16384;

void onPngError(png_structp png, png_const_charp /*message*/)
{
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

struct FileCloser {
    FILE* f;
    ~FileCloser()
    {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
};

// Everything that owns memory lives in the caller's frame, so the longjmp of
// an error leaves no destructor unrun.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool readPng(FILE* file, ReadState& st, DecodedImage& out)
{
    if (setjmp(png_jmpbuf(st.png))) {
        return false;
    }
    png_init_io(st.png, file);
    png_set_sig_bytes(st.png, 8);
    // A bad checksum on any chunk, critical or not, refuses the file.
    png_set_crc_action(st.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(st.png, kMaxSide, kMaxSide);
    png_read_info(st.png, st.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(st.png, st.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(st.png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(st.png);
    }
    if (png_get_valid(st.png, st.info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(st.png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(st.png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(st.png);
    }
    png_set_bgr(st.png);
    png_set_filler(st.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    if (png_get_rowbytes(st.png, st.info) != static_cast<size_t>(width) * 4) {
        return false;
    }

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.assign(static_cast<size_t>(width) * height, 0u);
    st.rows.resize(height);
    auto* bytes = reinterpret_cast<png_bytep>(out.pixels.data());
    for (png_uint_32 y = 0; y < height; ++y) {
        st.rows[y] = bytes + static_cast<size_t>(y) * width * 4;
    }
    png_read_image(st.png, st.rows.data());
    // Reads and checks the chunks after the image data up to IEND, so a file
    // cut short after its pixels is refused too.
    png_read_end(st.png, nullptr);
    return true;
}

} // namespace

bool decodeImageFile(const char* path, DecodedImage& out)
{
    FileCloser file{std::fopen(path, "rb")};
    if (file.f == nullptr) {
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file.f) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return false;
    }
    ReadState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (st.png == nullptr) {
        return false;
    }
    st.info = png_create_info_struct(st.png);
    if (st.info == nullptr) {
        return false;
    }
    // A picture too large for the memory at hand cannot be loaded either.
    bool ok = false;
    try {
        ok = readPng(file.f, st, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        out = DecodedImage{};
    }
    return ok;
}
