/*
 * Encodes a stereo float Track to a constant-bitrate MP3 with LAME. The encoder is configured and
 * checked, the samples are fed in fixed-size chunks, and the encoder is flushed. Finally LAME's
 * info frame is written over the placeholder at the start of the file. The encoder and the FILE
 * both sit in unique_ptrs, so every throw path still closes them.
 */
#include "mp3_encoder.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

void writeMp3(const Track& track, int kbps, const std::filesystem::path& file)
{
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
    if (!lame) throw std::runtime_error("cannot start LAME");
    lame_global_flags* gf = lame.get();
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 3);
    // The info tag is requested even at constant bitrate, so LAME reserves a frame for it at the
    // start of the stream. With automatic ID3 off nothing comes before that frame, which is why
    // the tag is later written at offset 0.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) throw std::runtime_error("LAME rejected its settings");

    std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!out) throw std::runtime_error("cannot write " + file.string());

    const size_t chunk = 8192;
    // Room for one chunk plus margin: 8192 * 5 / 4 + 7200 = 17440 bytes. The same buffer also
    // receives the flush output.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    auto put = [&](int bytes) {
        if (bytes < 0) throw std::runtime_error("LAME failed to encode");
        if (bytes > 0 && std::fwrite(buffer.data(), 1, static_cast<size_t>(bytes), out.get()) != static_cast<size_t>(bytes))
            throw std::runtime_error("cannot write " + file.string());
    };
    for (size_t i = 0; i < track.frames(); i += chunk) {
        // The last chunk may be short: for example, 10000 frames are encoded as 8192 and then
        // 1808.
        int n = static_cast<int>(std::min(chunk, track.frames() - i));
        put(lame_encode_buffer_ieee_float(gf, track.left.data() + i, track.right.data() + i, n, buffer.data(),
                                          static_cast<int>(buffer.size())));
    }
    put(lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size())));

    // The info frame was reserved at the start; fill it in now that the
    // length is known.
    std::vector<unsigned char> tag(2880);
    size_t tagBytes = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= tag.size()) {
        if (std::fseek(out.get(), 0, SEEK_SET) != 0 || std::fwrite(tag.data(), 1, tagBytes, out.get()) != tagBytes)
            throw std::runtime_error("cannot write " + file.string());
    }
    if (std::fflush(out.get()) != 0) throw std::runtime_error("cannot write " + file.string());
}
