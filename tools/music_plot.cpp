/*
 * Checks an MP3 by eye and by numbers. The file is decoded to float stereo, then summary levels
 * and a coarse octave spectrum are printed, and two PNGs are drawn over a chosen time range. fft
 * serves both the long-term spectrum and each spectrogram column. marks draws vertical lines at
 * the kMarks times on both images. Times are in seconds and are turned into sample indices with
 * the decoded rate.
 */
#include "music_plot.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "canvas.h"
#include "palette.h"

namespace {

// Seconds at which marks draws a line; values outside the plotted range are skipped.
const double kMarks[] = {3.7, 10.1, 18.25, 25.75, 33, 47.75, 55.25, 62.75, 70.2, 77.5, 81.2, 84.85, 92, 92.2, 110.85};

bool decode(const std::filesystem::path& file, std::vector<float>& left, std::vector<float>& right, long& rate)
{
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return false;
    int channels = 0, encoding = 0;
    bool ok = mpg123_open(h, file.c_str()) == MPG123_OK && mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK;
    if (ok) {
        // Clearing all formats and then allowing only one forces interleaved signed 16-bit stereo
        // at the file's rate, which the unpacking loop relies on.
        mpg123_format_none(h);
        mpg123_format(h, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        std::vector<short> buf(16384);
        size_t got = 0;
        int err;
        // got counts bytes. A final read can return data together with a non-OK code, so its
        // samples are taken before the loop stops. The returned flag reflects only the open and
        // format query.
        while ((err = mpg123_read(h, buf.data(), buf.size() * sizeof(short), &got)) == MPG123_OK || got > 0) {
            for (size_t i = 0; i + 1 < got / sizeof(short); i += 2) {
                left.push_back(buf[i] / 32768.0f);
                right.push_back(buf[i + 1] / 32768.0f);
            }
            if (err != MPG123_OK) break;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return ok;
}

// An in-place iterative radix-2 transform with the e^-i sign; the size must be a power of two. The
// first loop puts the data into bit-reversed order, then each pass combines butterflies of width
// len.
void fft(std::vector<std::complex<double>>& a)
{
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(-2 * M_PI / len), std::sin(-2 * M_PI / len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

void marks(cairo_t* cr, double from, double to, int w, int h)
{
    cairo_set_line_width(cr, 1);
    for (double m : kMarks) {
        if (m < from || m >= to) continue;
        double x = std::floor((m - from) / (to - from) * w) + 0.5;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h);
    }
    cairo_set_source_rgba(cr, 1, 0.2, 0.2, 0.6);
    cairo_stroke(cr);
}

} // namespace

int plotMusic(const std::filesystem::path& mp3, const std::filesystem::path& outDir, double from, double to)
{
    std::vector<float> l, r;
    long rate = 0;
    // An empty decode counts as a failure, which also keeps the divisions by n below away from
    // zero.
    if (!decode(mp3, l, r, rate) || l.empty()) {
        std::fprintf(stderr, "cannot decode %s\n", mp3.c_str());
        return 1;
    }
    std::filesystem::create_directories(outDir);
    const size_t n = l.size();
    const double seconds = static_cast<double>(n) / rate;
    float peak = 0;
    size_t clipped = 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        // A frame counts as clipped when either channel reaches the largest 16-bit magnitude.
        if (std::fabs(l[i]) >= 32767 / 32768.0f || std::fabs(r[i]) >= 32767 / 32768.0f) ++clipped;
        sum += l[i] * l[i] + r[i] * r[i];
    }
    std::printf("%.3f s at %ld Hz, peak %.2f dBFS, RMS %.2f dBFS, %zu clipped frames\n", seconds, rate,
                20 * std::log10(peak), 10 * std::log10(sum / (2.0 * n)), clipped);
    for (int s = 0; s < static_cast<int>(seconds); s += 4) {
        double e = 0;
        size_t a = static_cast<size_t>(s * rate), b = std::min(n, static_cast<size_t>((s + 4) * rate));
        for (size_t i = a; i < b; ++i) e += l[i] * l[i] + r[i] * r[i];
        std::printf("  %3d-%3d s  RMS %6.1f dBFS\n", s, s + 4, 10 * std::log10(e / (2.0 * (b - a)) + 1e-12));
    }

    // Long-term spectrum in octave bands, relative to the loudest band: a
    // balanced mix falls by a few dB per octave above the bass.
    {
        const int fftSize = 8192;
        std::vector<double> power(fftSize / 2, 0.0);
        std::vector<std::complex<double>> buf(fftSize);
        // Hann-windowed 8192-sample blocks of the mono mix are taken every 32768 samples, so about
        // a quarter of the track is analysed.
        for (size_t start = 0; start + fftSize <= n; start += fftSize * 4) {
            for (int i = 0; i < fftSize; ++i)
                buf[i] = 0.5 * (l[start + i] + r[start + i]) * (0.5 - 0.5 * std::cos(2 * M_PI * i / (fftSize - 1)));
            fft(buf);
            for (int k = 0; k < fftSize / 2; ++k) power[k] += std::norm(buf[k]);
        }
        std::vector<double> bands;
        // Bands start at 22 Hz and double each time: 22, 44, ..., 11264 Hz, ten bands in all. Each
        // band sums the bins whose frequency falls in [lo, 2lo), skipping bin 0.
        for (double lo = 22.0; lo < 16000.0; lo *= 2) {
            double e = 0;
            for (int k = 1; k < fftSize / 2; ++k) {
                double f = static_cast<double>(k) * rate / fftSize;
                if (f >= lo && f < lo * 2) e += power[k];
            }
            bands.push_back(e);
        }
        double top = *std::max_element(bands.begin(), bands.end());
        std::printf("octave bands (dB below the loudest):");
        double lo = 22.0;
        for (double e : bands) {
            // The label is the band's geometric centre, lo times the square root of 2.
            std::printf(" %.0fHz:%.1f", lo * 1.414, 10 * std::log10(e / top));
            lo *= 2;
        }
        std::printf("\n");
    }

    if (to <= from) from = 0.0, to = seconds;
    const size_t first = std::min(n, static_cast<size_t>(from * rate));
    // Both ends are clamped to the decoded length, so a range past the end draws only the samples
    // that exist.
    const size_t span = std::min(n, static_cast<size_t>(to * rate)) - first;
    const int W = 1800, H = 360;
    {
        Canvas c(W, H, false);
        cairo_t* cr = c.cr();
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
        cairo_paint(cr);
        for (int x = 0; x < W; ++x) {
            // Each column covers samples [a, b) of the range. It draws the min-max envelope of the
            // mono mix and, brighter on top, a symmetric bar of its RMS.
            size_t a = first + span * x / W, b = first + span * (x + 1) / W;
            float lo = 0, hi = 0;
            double e = 0;
            for (size_t i = a; i < b; ++i) {
                float m = 0.5f * (l[i] + r[i]);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
                e += m * m;
            }
            double rms = std::sqrt(e / std::max<size_t>(1, b - a));
            cairo_move_to(cr, x + 0.5, H / 2.0 - hi * H / 2);
            cairo_line_to(cr, x + 0.5, H / 2.0 - lo * H / 2);
            cairo_set_source_rgb(cr, 0.35, 0.6, 0.95);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 0.5, H / 2.0 - rms * H / 2);
            cairo_line_to(cr, x + 0.5, H / 2.0 + rms * H / 2);
            cairo_set_source_rgb(cr, 0.75, 0.88, 1.0);
            cairo_stroke(cr);
        }
        marks(cr, from, to, W, H);
        c.writePng(outDir / "waveform.png");
    }
    {
        const int HS = 480, fftSize = 4096;
        Canvas c(W, HS, false);
        const Palette heat({{0.0f, hex(0x000000)}, {0.3f, hex(0x301060)}, {0.55f, hex(0xC02050)},
                            {0.8f, hex(0xFFA020)}, {1.0f, hex(0xFFFFD0)}});
        std::vector<std::complex<double>> buf(fftSize);
        c.beginPixels();
        for (int x = 0; x < W; ++x) {
            size_t centre = first + span * x / W;
            for (int i = 0; i < fftSize; ++i) {
                // Each column is a Hann-windowed transform centred on the column's sample, with
                // zeros beyond either end of the data.
                long j = static_cast<long>(centre) + i - fftSize / 2;
                double win = 0.5 - 0.5 * std::cos(2 * M_PI * i / (fftSize - 1));
                double v = (j >= 0 && static_cast<size_t>(j) < n) ? 0.5 * (l[j] + r[j]) : 0.0;
                buf[i] = v * win;
            }
            fft(buf);
            for (int y = 0; y < HS; ++y) {
                // Log frequency, 25 Hz at the bottom to 20 kHz at the top.
                double f = 25.0 * std::pow(20000.0 / 25.0, 1.0 - static_cast<double>(y) / HS);
                // The bin index is f * N / rate, clamped to skip bin 0 and stay below the Nyquist
                // bin. For example, 1 kHz at 44.1 kHz with N = 4096 is bin 92.
                int bin = std::clamp(static_cast<int>(f * fftSize / rate), 1, fftSize / 2 - 1);
                // Dividing by fftSize/4 puts a full-scale sine, whose Hann-windowed peak is about
                // N/4, near 0 dB. The range -90..0 dB then maps onto 0..1 of the palette.
                double db = 20 * std::log10(std::abs(buf[bin]) / (fftSize / 4.0) + 1e-9);
                float t = static_cast<float>(std::clamp((db + 90.0) / 90.0, 0.0, 1.0));
                c.row(y)[x] = packPremultiplied(heat(t));
            }
        }
        c.endPixels();
        marks(c.cr(), from, to, W, HS);
        c.writePng(outDir / "spectrogram.png");
    }
    return 0;
}
