#include "host/demo_script.h"

#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"

void buildDemoScript(Timeline& /*timeline*/, TextureList& /*textures*/) {}
