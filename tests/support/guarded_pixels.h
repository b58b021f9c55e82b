#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A width x height pixel buffer with guard words on both sides: a drawer
// that writes just outside the buffer changes a guard; one that writes far
// outside leaves the allocation, which the address sanitizer reports.
class GuardedPixels {
public:
    static constexpr uint32_t kGuard = 0xDEADBEEFu;
    static constexpr size_t kGuardWords = 1024;

    GuardedPixels(int width, int height, uint32_t fill)
        : width_(width), height_(height),
          words_(kGuardWords * 2 + static_cast<size_t>(width) * static_cast<size_t>(height), kGuard)
    {
        std::fill(words_.begin() + kGuardWords, words_.end() - kGuardWords, fill);
    }

    uint32_t* data() { return words_.data() + kGuardWords; }
    const uint32_t* data() const { return words_.data() + kGuardWords; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t at(int x, int y) const { return data()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }

    bool guardsIntact() const
    {
        for (size_t i = 0; i < kGuardWords; ++i) {
            if (words_[i] != kGuard || words_[words_.size() - 1 - i] != kGuard) {
                return false;
            }
        }
        return true;
    }

    // How many pixels differ from value.
    int countOtherThan(uint32_t value) const
    {
        int n = 0;
        for (int i = 0; i < width_ * height_; ++i) {
            n += data()[i] != value;
        }
        return n;
    }

private:
    int width_;
    int height_;
    std::vector<uint32_t> words_;
};
