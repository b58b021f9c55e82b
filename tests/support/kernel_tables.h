#pragma once

#include <gtest/gtest.h>

#include <functional>

// Runs check once with each table of kernels in use: the fallback, then the
// AVX2 table where the processor has AVX2, each named in the failures it
// reports. The table in use before is put back.
template <typename Kernels>
void forEachKernelTable(const Kernels& fallback, const Kernels* avx2, const Kernels& (*inUse)(),
                        void (*use)(const Kernels&), const std::function<void()>& check)
{
    const Kernels& original = inUse();
    for (const Kernels* table : {&fallback, avx2}) {
        if (table == nullptr) {
            continue;
        }
        use(*table);
        SCOPED_TRACE(table->name);
        check();
    }
    use(original);
}
