#include "platform/module_decoder.h"

#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct ModuleCloser {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};

// Render chunk, in frames.
constexpr size_t kChunkFrames = 4096;

} // namespace

DecodeResult renderModuleFile(const char* path, int rate, bool ramping, uint64_t maxBytes, DecodedAudio& out,
                              ModuleInfo& info)
{
    out = DecodedAudio{};
    info = ModuleInfo{};
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        // The caller reports the system's reason from errno.
        if (ec) {
            errno = ec.value();
        }
        return DecodeResult::FileOpen;
    }
    // A module holds less than the sound it makes; a file this large is not
    // read into memory.
    if (size > maxBytes) {
        return DecodeResult::TooLong;
    }
    std::vector<char> file(static_cast<size_t>(size));
    if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) {
        return DecodeResult::Format;
    }
    int error = 0;
    std::unique_ptr<openmpt_module, ModuleCloser> module(openmpt_module_create_from_memory2(
        file.data(), file.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, &error,
        nullptr, nullptr));
    if (!module) {
        return error == OPENMPT_ERROR_OUT_OF_MEMORY ? DecodeResult::NoMemory : DecodeResult::Format;
    }
    openmpt_module* m = module.get();
    // The library works out the song's length when it loads it: a song too
    // long for the limit is refused before a sample is rendered, and one
    // that fits gets its buffer at once. Whole frames are compared, as the
    // estimate may pass the exact length by a rounding error.
    const double seconds = openmpt_module_get_duration_seconds(m);
    if (std::floor(seconds * rate) * 4.0 > static_cast<double>(maxBytes)) {
        return DecodeResult::TooLong;
    }
    // The rendering may run a little past the estimate (damaged modules
    // have shown over half a second in 18 minutes): a margin of a
    // sixty-fourth and a second keeps the buffer from doubling for that.
    // Past the margin it still grows, within the limit.
    uint64_t margin = static_cast<uint64_t>(rate);
    if (seconds > 0.0) {
        const uint64_t estimate = static_cast<uint64_t>(std::ceil(seconds * rate));
        margin += estimate / 64;
        out.reserveFrames(estimate + margin, maxBytes);
    }
    // The library's own ramping, or none at all.
    openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, ramping ? -1 : 0);
    // The sound ends with the song, without the library's fade after it:
    // the length is the song's own.
    openmpt_module_ctl_set_text(m, "play.at_end", "stop");
    std::vector<int16_t> chunk(kChunkFrames * 2);
    for (;;) {
        const size_t frames = openmpt_module_read_interleaved_stereo(m, rate, kChunkFrames, chunk.data());
        if (frames == 0) {
            break;
        }
        if (!out.append(chunk.data(), frames * 2, maxBytes)) {
            out = DecodedAudio{};
            return DecodeResult::TooLong;
        }
    }
    if (out.samples.empty()) {
        return DecodeResult::Format;
    }
    // Room left over well past the margin (a buffer that doubled, an
    // estimate far past the song's end) is given back; the margin itself is
    // kept rather than copy the whole sound to save it.
    const uint64_t roomFrames = (out.samples.capacity() - out.samples.size()) / 2;
    if (roomFrames > 2 * margin) {
        out.samples.shrink_to_fit();
    }
    out.rate = rate;
    info.channels = openmpt_module_get_num_channels(m);
    info.orders = openmpt_module_get_num_orders(m);
    return DecodeResult::Ok;
}
