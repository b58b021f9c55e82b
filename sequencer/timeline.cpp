/*
 * Steps the clock, renders each active effect in list order and composites it onto the screen
 * before the next one renders, then pre-reads the memory of effects about to start. The frame time
 * is either the timer's time plus a start offset or, after useExternalTime, render's argument.
 * Warming keeps each effect's progress in warmedBytes, so each frame reads only the bytes newly
 * due. It walks an effect's inputs with two visitors: one sums their sizes, the other reads one
 * byte per 64-byte line of a byte range.
 */
#include "sequencer/timeline.h"

#include <algorithm>

#include "render/depth_buffer.h"
#include "sequencer/effect_type.h"

namespace {

// How long before an effect starts the timeline begins to read its memory.
constexpr float kWarmUpAhead = 0.5f;

class ByteCount : public InputVisitor {
public:
    void visit(const void*, size_t bytes) override { total += bytes; }

    size_t total = 0;
};

// Reads a byte of every cache line in bytes [from, to) of the visited
// memory, counted in the order it is visited.
class LineReader : public InputVisitor {
public:
    LineReader(size_t from, size_t to) : from_(from), to_(to) {}

    // Offsets run across all visited blocks, and at_ is the offset of this block's first byte, so
    // the clipped range is turned back into an index into the block. Example: from 100 and to 300,
    // with two blocks of 200 bytes: the first block reads 100 and 164, the second reads 200 and
    // 264.
    void visit(const void* data, size_t bytes) override
    {
        const auto* block = static_cast<const unsigned char*>(data);
        const size_t begin = std::max(from_, at_);
        const size_t end = std::min(to_, at_ + bytes);
        for (size_t i = begin; i < end; i += 64) {
            sum_ += block[i - at_];
        }
        at_ += bytes;
    }

    // Keeps the reads: nothing else uses what they read.
    void keep() const { asm volatile("" : : "r"(sum_)); }

private:
    size_t from_;
    size_t to_;
    size_t at_ = 0;
    unsigned sum_ = 0;
};

} // namespace

void Timeline::setSize(int w, int h)
{
    width = w;
    height = h;
    screen.create(w, h);
    shared_.create(w, h);
}

void Timeline::setLength(float length)
{
    runStart = 0.0f;
    runEnd = length;
}

float Timeline::useExternalTime()
{
    externalTime = true;
    return startTime;
}

Effect* Timeline::getEffect(int i) const
{
    if (i < 0 || i >= getEffectCount()) {
        return nullptr;
    }
    return effects[static_cast<size_t>(i)].get();
}

int Timeline::isRunning() const
{
    const float t = getTime();
    return (runStart <= t && t < runEnd) ? 1 : 0;
}

void Timeline::addEffect(int type, const char* fileName)
{
    effects.emplace_back();
    createEffect(type, fileName);
}

PixelArray* Timeline::render(float t)
{
    update();
    float frameTime;
    if (externalTime) {
        setTime(t);
        frameTime = getTime();
    } else {
        frameTime = getTime() + startTime;
    }
    assignBuffers();
    clearFrameDepth();
    // The count is read again at every step.
    for (int i = 0; i < getEffectCount(); ++i) {
        Effect* e = effects[static_cast<size_t>(i)].get();
        if (e == nullptr || !e->isActive(frameTime)) {
            continue;
        }
        e->applyKeys();
        e->render();
        composite(*e);
    }
    warmUpcoming(frameTime);
    return &screen;
}

void Timeline::warmUpcoming(float t)
{
    for (const auto& entry : effects) {
        Effect* e = entry.get();
        const float ahead = e != nullptr ? e->start - t : 0.0f;
        // Skips null entries, effects that have already started and a NaN start.
        if (!(ahead > 0.0f)) {
            continue;
        }
        if (ahead > kWarmUpAhead) {
            // Reset so that an effect a seek has moved away from is warmed again from its first
            // byte when it comes near.
            e->warmedBytes = 0;
            continue;
        }
        ByteCount count;
        e->visitInputs(count);
        // The share still left to read falls with the time left. Example: with 1000 bytes and 0.2
        // s ahead, left = 400 and due = 600, and due reaches all 1000 bytes as ahead nears 0.
        const auto left = static_cast<size_t>(static_cast<double>(count.total) * (ahead / kWarmUpAhead));
        const size_t due = count.total - std::min(left, count.total);
        if (due > e->warmedBytes) {
            LineReader reader(e->warmedBytes, due);
            e->visitInputs(reader);
            reader.keep();
            e->warmedBytes = due;
        }
    }
}

void Timeline::composite(Effect& e)
{
    if (e.getType() == EffectType::DiscoMosaic) {
        screen.luminanceMosaic(screen, e.textures);
        return;
    }
    switch (e.getBlendMode()) {
    case BlendMode::Copy: screen.copyFrom(e); break;
    case BlendMode::Add: screen.addScaled(e, e.amount); break;
    case BlendMode::Subtract: screen.subtractScaled(e, e.amount); break;
    case BlendMode::Alpha: screen.alphaBlend(e, e.amount); break;
    case BlendMode::Difference: screen.difference(screen, e.amount); break;
    case BlendMode::CopyNonZero: screen.copyNonZero(e); break;
    case BlendMode::Blur: screen.blur(screen, e.amount); break;
    default: break;
    }
}
