/*
 * Runs the demo from start to end on one thread: opens the 512 x 384 display, shows the loading
 * picture, loads the texture list in the order the script indexes it, builds the timeline and
 * starts the music. Then it hands the timeline, music, display and time-mark file to the main
 * loop. presentLoadingPicture copies into a frame buffer that is kept for the whole process.
 */
#include "host/demo_entry.h"

#include <cstdio>

#include "host/demo_script.h"
#include "host/display.h"
#include "host/main_loop.h"
#include "host/music_player.h"
#include "platform/audio.h"
#include "platform/process.h"
#include "render/frustum.h"
#include "sequencer/raster.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"

namespace {

constexpr int kScreenWidth = 512;
constexpr int kScreenHeight = 384;
constexpr const char* kSoundtrack = "discoravu-03.mp3";

} // namespace

void presentLoadingPicture(Display& display, const PixelArray& picture)
{
    // Only the loading frame: made once, kept for the process.
    static PixelArray frame(kScreenWidth, kScreenHeight);
    // The copy is cut to the screen on each axis. A 640 x 480 picture gives 512 x 384, and a 320 x
    // 200 picture copies 320 x 200 into the top left corner.
    const int w = picture.getWidth() < kScreenWidth ? picture.getWidth() : kScreenWidth;
    const int h = picture.getHeight() < kScreenHeight ? picture.getHeight() : kScreenHeight;
    // Blackens the kept frame first, so the area a smaller picture does not reach is black.
    fillPixels(frame.data, frame.count, 0u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The source row stride is the picture's own width and the destination stride is
            // always 512.
            frame.data[y * kScreenWidth + x] = picture.data[y * picture.getWidth() + x];
        }
    }
    display.present(frame.getPixels(), kScreenWidth, kScreenHeight);
}

const char* const kTextureFiles[kTextureCount] = {
    "data/tunnel_orngbrwn.png",  "data/none.png",          "data/overlay.png",
    "data/overlay2.png",         "data/none.png",          "data/none.png",
    "data/texture_orngblue.png", "data/land_winter.png",   "data/tv_overlay.png",
    "data/none.png",             "data/texture_redyell.png", "data/overlay5.png",
    "data/overlay6.png",         "data/none.png",          "data/texture_lghtyell.png",
    "data/leaf_back.png",        "data/land_back.png",     "data/none.png",
    "data/none.png",             "data/greets/greet01.png", "data/greets/greet02.png",
    "data/greets/greet03.png",   "data/greets/greet04.png", "data/greets/greet05.png",
    "data/greets/greet06.png",   "data/greets/greet07.png", "data/greets/greet08.png",
    "data/greets/greet09.png",   "data/greets/greet10.png", "data/greets/greet11.png",
    "data/greets/greet12.png",   "data/greets/greet13.png", "data/greets/greet14.png",
    "data/greets/greet15.png",   "data/greets/greet16.png", "data/greets/greet17.png",
    "data/greets/greet18.png",   "data/greets/greet19.png", "data/none.png",
    "data/none.png",             "data/texture_rose.png",
};

void runDemo(bool fullscreen)
{
    // Made once and never released: they live until the process ends.
    auto* display = new Display("another software demo by drevik", fullscreen ? 1 : 0, kScreenWidth, kScreenHeight);

    auto* loading = new Bitmap;
    loading->loadImage("data/intro.png");
    presentLoadingPicture(*display, *loading);

    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);

    auto* timeline = new Timeline;
    auto* textures = new TextureList;
    // Textures are added in array order, so an index used by the script is its position in
    // kTextureFiles.
    for (const char* file : kTextureFiles) {
        textures->add(file);
    }

    timeline->setSize(kScreenWidth, kScreenHeight);
    timeline->setLength(300.0f);
    timeline->setStartTime(0.0f);

    buildDemoScript(*timeline, *textures);
    // This comes after buildDemoScript, once every effect is on the timeline.
    timeline->assignBuffers();

    // Empties the time-mark file of an earlier run.
    if (std::FILE* empty = std::fopen("synch.txt", "w")) {
        std::fclose(empty);
    }

    // The loading picture stays on screen for these two seconds before the music starts.
    sleepMilliseconds(2000);

    auto* music = new MusicPlayer;
    music->load(kSoundtrack);
    // The music is the clock, and it loops: a soundtrack that ends before
    // the show would bring the pictures back to the start, for ever.
    const double length = audioChannelBytes2Seconds(music->stream, audioStreamGetLength(music->stream));
    // For example, a track 90.50 s long against a longer show produces the message with 90.50 and
    // the show's length. snprintf cuts the text to 159 characters.
    if (length < kDemoEndTime) {
        char why[160];
        std::snprintf(why, sizeof why, "%s: %.2f s long, shorter than the show's %.2f s", kSoundtrack, length,
                      kDemoEndTime);
        music->fail("Can't play the file", why);
    }
    music->play();
    music->enableSync(2.0f);

    music->seek(timeline->useExternalTime());

    // Opened for appending after the earlier "w" open emptied it, so the file holds only this
    // run's marks.
    std::FILE* syncFile = std::fopen("synch.txt", "a+");

    MainLoop loop(*timeline, *music, *display, syncFile);
    loop.run();

    music->stop();
    // runDemo never returns; the process ends here after the music stops.
    exitProcess(0);
}
