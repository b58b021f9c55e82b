// Loads one file through one of the demo's loaders, as the demo would, and on
// the way out (a loader's refusal ends the program too) prints the process's
// peak resident size and peak address space, for tests that check what a
// damaged file costs. Run it as a fresh program: a forked copy of a test
// would count the test's own memory.
//
//   load_probe texture|scene-texture|soundtrack|music FILE

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/music_player.h"
#include "model/image.h"
#include "platform/audio.h"
#include "sequencer/texture_list.h"

namespace {

void printPeaks()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0 || std::strncmp(line, "VmPeak:", 7) == 0) {
            std::fputs(line, stdout);
        }
    }
    std::fclose(status);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s texture|scene-texture|soundtrack|music FILE\n", argv[0]);
        return 2;
    }
    std::atexit(printPeaks);
    const std::string loader = argv[1];
    const char* path = argv[2];
    if (loader == "texture") {
        TextureList textures;
        textures.add(path);
        std::printf("picture of %d x %d\n", textures.get(0)->width, textures.get(0)->height);
    } else if (loader == "scene-texture") {
        Image image;
        image.load(path);
        std::printf("picture of %d x %d\n", image.getWidth(), image.getHeight());
    } else if (loader == "soundtrack" || loader == "music") {
        MusicPlayer player;
        if (loader == "soundtrack") {
            player.load(path);
        } else {
            player.loadWithModuleFallback(path);
        }
        const bool isStream = player.stream != 0;
        const uint64_t bytes =
            isStream ? audioStreamGetLength(player.stream) : audioMusicGetLength(player.music, true);
        std::printf("%s of %llu bytes\n", isStream ? "stream" : "music", static_cast<unsigned long long>(bytes));
        audioFree();
    } else {
        std::fprintf(stderr, "unknown loader: %s\n", loader.c_str());
        return 2;
    }
    return 0;
}
