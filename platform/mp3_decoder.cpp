#include "platform/mp3_decoder.h"

#include <mpg123.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct HandleCloser {
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Decoder = std::unique_ptr<mpg123_handle, HandleCloser>;

// The most frames of sound one byte of MPEG audio decodes to: the smallest
// frames (MPEG-2 Layers II and III at 8 kbps and 24 kHz) hold 24 a byte. A
// length claimed beyond what the file's size can hold is not trusted for
// the buffer; free-format files, which may hold more, grow it as they decode.
constexpr uint64_t kMaxFramesPerByte = 24;

// Only 16-bit stereo is accepted at every rate the decoder knows, so the
// decoder converts whatever the file holds into exactly that.
bool restrictOutput(mpg123_handle* h)
{
    if (mpg123_format_none(h) != MPG123_OK) {
        return false;
    }
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        if (mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
            return false;
        }
    }
    return true;
}

} // namespace

DecodeResult decodeMp3File(const char* path, DecodedAudio& out, uint64_t maxBytes)
{
    out = DecodedAudio{};
    // Tells a missing file from an undecodable one before the decoder, which
    // reports both alike.
    uint64_t fileBytes = 0;
    if (FILE* probe = std::fopen(path, "rb")) {
        struct stat status{};
        if (fstat(fileno(probe), &status) == 0) {
            fileBytes = static_cast<uint64_t>(status.st_size);
        }
        std::fclose(probe);
    } else {
        return DecodeResult::FileOpen;
    }

    int err = MPG123_OK;
    Decoder decoder(mpg123_new(nullptr, &err));
    if (!decoder) {
        return err == MPG123_OUT_OF_MEM ? DecodeResult::NoMemory : DecodeResult::Format;
    }
    mpg123_handle* h = decoder.get();
    // Tags are skipped unread: the size a tag declares never becomes an
    // allocation, and nothing in them is used.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    // Junk between frames is skipped, but a file that is not MPEG audio at
    // all is refused rather than searched to its end.
    mpg123_param(h, MPG123_RESYNC_LIMIT, 65536, 0.0);
    if (!restrictOutput(h) || mpg123_open(h, path) != MPG123_OK) {
        return DecodeResult::Format;
    }

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || channels != 2 ||
        encoding != MPG123_ENC_SIGNED_16 || rate <= 0) {
        return DecodeResult::Format;
    }

    // The length from the file's header, when it has one, sizes the buffer
    // at once, as far as the file can hold it; a length past the limit
    // reserves nothing, as the sound may still be cut short.
    const off_t frames = mpg123_length(h);
    const uint64_t claimed = frames > 0 ? std::min(static_cast<uint64_t>(frames), fileBytes * kMaxFramesPerByte) : 0;
    if (claimed * 4 <= maxBytes) {
        out.reserveFrames(claimed, maxBytes);
    }

    int16_t buffer[8192];
    for (;;) {
        size_t done = 0;
        err = mpg123_read(h, buffer, sizeof buffer, &done);
        if (done > 0 && !out.append(buffer, done / 2, maxBytes)) {
            out = DecodedAudio{};
            return DecodeResult::TooLong;
        }
        if (err == MPG123_DONE) {
            break;
        }
        if (err == MPG123_NEW_FORMAT) {
            long newRate = 0;
            mpg123_getformat(h, &newRate, &channels, &encoding);
            if (newRate != rate) {
                out = DecodedAudio{};
                return DecodeResult::Format;
            }
            continue;
        }
        if (err != MPG123_OK) {
            // A damaged tail ends the sound where decoding stopped; nothing
            // decoded at all means the file is not usable.
            break;
        }
    }
    // Whole frames only.
    out.samples.resize(out.samples.size() / 2 * 2);
    if (out.samples.empty()) {
        out = DecodedAudio{};
        return DecodeResult::Format;
    }
    out.rate = static_cast<int>(rate);
    return DecodeResult::Ok;
}
