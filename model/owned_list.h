#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The scene's lists: each add appends one new object, nothing is removed,
// and an index outside the list finds nothing. Held by pointer so that the
// addresses handed out stay valid while the list grows.
template <typename T>
using OwnedList = std::vector<std::unique_ptr<T>>;

template <typename T>
T* appendNew(OwnedList<T>& list)
{
    list.push_back(std::make_unique<T>());
    return list.back().get();
}

// Entry i, or null when i is out of range.
template <typename T>
T* entryOrNull(const OwnedList<T>& list, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
