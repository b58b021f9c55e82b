#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"

// The factory: the effect classes are added here as they are written.
void Timeline::createEffect(int type, const char* /*fileName*/)
{
    std::unique_ptr<Effect> made;
    switch (type) {
    default: break;
    }
    if (made) {
        made->setType(type);
    }
    if (effects.empty()) {
        effects.emplace_back();
    }
    effects.back() = std::move(made);
}
