#pragma once

// Picks one table of kernels for the whole run: the AVX2 table where the
// processor has AVX2, the fallback table elsewhere, decided at first use.
// Tests and benchmarks may pin either table; every table gives the same
// results.
template <typename Kernels>
class KernelChoice {
public:
    using Table = const Kernels& (*)();

    // avx2 must be called only where the processor has AVX2.
    constexpr KernelChoice(Table avx2, Table fallback) : avx2_(avx2), fallback_(fallback) {}

    // The AVX2 table, or null where the processor lacks AVX2.
    const Kernels* avx2() const { return __builtin_cpu_supports("avx2") ? &avx2_() : nullptr; }

    const Kernels& get()
    {
        if (chosen_ == nullptr) {
            const Kernels* wide = avx2();
            chosen_ = wide != nullptr ? wide : &fallback_();
        }
        return *chosen_;
    }

    void use(const Kernels& kernels) { chosen_ = &kernels; }

private:
    Table avx2_;
    Table fallback_;
    const Kernels* chosen_ = nullptr;
};
