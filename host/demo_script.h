#pragma once

class Timeline;
class TextureList;

// Adds and configures every effect of the demo on a timeline sized to
// 512 x 384, in compositing order, taking textures from the loaded list.
void buildDemoScript(Timeline& timeline, TextureList& textures);
