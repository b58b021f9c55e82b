#include "platform/image_file.h"

#include <png.h>

#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/file_error.h"

namespace {

// Images beyond this many pixels a side, or in all, are refused from their
// header, before any allocation: 16 MiB of decoded pixels at most, four
// times the demo's largest texture (1024 x 1024). The side limit also bounds
// the decoder's row buffers.
constexpr png_uint_32 kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 2048 * 2048;
constexpr size_t kSignatureSize = 8;
// The signature, then the first chunk's length and type, then the width and
// height of the header chunk, which must come first.
constexpr size_t kHeadSize = kSignatureSize + 16;

// Where the decoder's bytes come from, and how reading them ended.
struct Source {
    FILE* file = nullptr;
    bool ended = false; // the file ended before the decoder was done
    int error = 0;      // the system refused a read
    char finding[128] = ""; // the decoder's own words for what is wrong
    bool outOfMemory = false; // an allocation of the decoder's failed
};

// The decoder's allocations, so that running out of memory is told from a
// damaged file.
png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    void* p = std::malloc(size);
    if (p == nullptr) {
        static_cast<Source*>(png_get_mem_ptr(png))->outOfMemory = true;
    }
    return p;
}

void release(png_structp, png_voidp p) { std::free(p); }

void onPngError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->finding, sizeof source->finding, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, source->file) != length) {
        const int error = errno;
        if (std::ferror(source->file)) {
            source->error = error;
        } else {
            source->ended = true;
        }
        png_error(png, "read error");
    }
}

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

bool readPng(ReadState& st, DecodedImage& out)
{
    if (setjmp(png_jmpbuf(st.png))) {
        return false;
    }
    png_set_sig_bytes(st.png, kSignatureSize);
    // A bad checksum on any chunk, critical or not, refuses the file.
    png_set_crc_action(st.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(st.png, kMaxSide, kMaxSide);
    // Only the pixels are wanted: every ancillary chunk but tRNS (text,
    // palettes, profiles, Exif...) is skipped unread, so a chunk's declared
    // length never becomes an allocation.
    png_set_keep_unknown_chunks(st.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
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
        png_error(st.png, "pixels that do not convert to 32 bits");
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

// Decodes into `out`; on failure sets `why` to the line for the user.
bool decode(const char* path, DecodedImage& out, std::string& why)
{
    auto refuse = [&](const std::string& cause) {
        why = std::string(path) + ": " + cause;
        return false;
    };
    FileCloser file{std::fopen(path, "rb")};
    if (file.f == nullptr) {
        why = openFailure(path, errno);
        return false;
    }
    // The system opens a folder for reading; only its reads fail.
    struct stat status{};
    if (fstat(fileno(file.f), &status) == 0 && S_ISDIR(status.st_mode)) {
        why = openFailure(path, EISDIR);
        return false;
    }

    png_byte head[kHeadSize];
    const size_t got = std::fread(head, 1, sizeof head, file.f);
    const int readError = errno;
    if (got < kSignatureSize) {
        if (std::ferror(file.f)) {
            return refuse(std::string("cannot be read: ") + std::strerror(readError));
        }
        if (got == 0) {
            return refuse("empty");
        }
        return refuse(png_sig_cmp(head, 0, got) == 0 ? "truncated" : "not a PNG file");
    }
    if (png_sig_cmp(head, 0, kSignatureSize) != 0) {
        return refuse("not a PNG file");
    }
    // The declared size is refused before the decoder goes further: a
    // header alone is enough to say so. The decoder reads its size from
    // these same bytes, as the header chunk must come first.
    if (got == kHeadSize && std::memcmp(head + 12, "IHDR", 4) == 0) {
        const png_uint_32 width = png_get_uint_32(head + 16);
        const png_uint_32 height = png_get_uint_32(head + 20);
        if (width > kMaxSide || height > kMaxSide || static_cast<uint64_t>(width) * height > kMaxPixels) {
            char cause[112];
            std::snprintf(cause, sizeof cause, "too large: %u x %u pixels (at most %u a side, %llu in all)", width,
                          height, kMaxSide, static_cast<unsigned long long>(kMaxPixels));
            return refuse(cause);
        }
    }
    if (std::fseek(file.f, kSignatureSize, SEEK_SET) != 0) {
        return refuse(std::string("cannot be read: ") + std::strerror(errno));
    }

    Source source;
    source.file = file.f;
    ReadState st;
    st.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning, &source, allocate,
                                      release);
    if (st.png == nullptr) {
        return refuse("cannot be decoded: out of memory");
    }
    st.info = png_create_info_struct(st.png);
    if (st.info == nullptr) {
        return refuse("cannot be decoded: out of memory");
    }
    png_set_read_fn(st.png, &source, readBytes);
    // A picture too large for the memory at hand cannot be loaded either.
    auto tooLargeForMemory = [&] {
        char cause[96];
        std::snprintf(cause, sizeof cause, "too large for the memory at hand: %u x %u pixels",
                      png_get_image_width(st.png, st.info), png_get_image_height(st.png, st.info));
        return refuse(cause);
    };
    try {
        if (readPng(st, out)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        return tooLargeForMemory();
    }
    if (source.outOfMemory) {
        return tooLargeForMemory();
    }
    if (source.error != 0) {
        return refuse(std::string("cannot be read: ") + std::strerror(source.error));
    }
    if (source.ended) {
        return refuse("truncated");
    }
    return refuse(std::string("damaged: ") + source.finding);
}

} // namespace

bool decodeImageFile(const char* path, DecodedImage& out, std::string* failure)
{
    std::string why;
    const bool ok = path != nullptr && decode(path, out, why);
    if (!ok) {
        out = DecodedImage{};
        if (failure != nullptr) {
            *failure = path != nullptr ? why : "no file name given";
        }
    }
    return ok;
}
