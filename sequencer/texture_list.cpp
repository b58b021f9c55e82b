/*
 * Owns the bitmaps in load order behind unique_ptr, so pointers returned by get stay valid as add
 * grows the vector and after clear.
 */
#include "sequencer/texture_list.h"

void TextureList::add(const char* fileName)
{
    items.push_back(std::make_unique<Bitmap>());
    items.back()->loadImage(fileName);
}

Bitmap* TextureList::get(int i) const
{
    if (i < 0 || i >= getCount()) {
        return nullptr;
    }
    return items[static_cast<size_t>(i)].get();
}

void TextureList::clear()
{
    for (auto& item : items) {
        item->create(0, 0);
    }
}
