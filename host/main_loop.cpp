/*
 * Runs the demo frame by frame. Each pass stops once the timeline no longer runs, writes a pending
 * Up-key time mark, and takes the clock from the music when the player syncs. It then stops at
 * kDemoEndTime, or renders the frame and presents it.
 */
#include "host/main_loop.h"

#include "host/display.h"
#include "host/key_flags.h"
#include "host/music_player.h"
#include "platform/window.h"
#include "sequencer/timeline.h"

bool MainLoop::pass()
{
    if (timeline_.isRunning() == 0) {
        return false;
    }
    if (syncMarkFlag == 1) {
        if (syncFile_ != nullptr) {
            std::fprintf(syncFile_, "%.2f\n", static_cast<double>(timeline_.getTime()));
            // Each mark is on disk at once, however the run ends.
            std::fflush(syncFile_);
        }
        syncMarkFlag = 0;
    }
    if (music_.syncToMusic != 0) {
        // The frame time now on screen is passed in, so a pending arrow-key seek is measured from
        // it.
        timeline_.setTime(music_.getTime(timeline_.getTime()));
    }
    // Written as "not below" so that a NaN time also ends the run.
    if (!(static_cast<double>(timeline_.getTime()) < kDemoEndTime)) {
        return false;
    }
    PixelArray* screen = timeline_.render(timeline_.getTime());
    display_.present(screen->getPixels(), screen->getWidth(), screen->getHeight());
    return true;
}

void MainLoop::run()
{
    while (!asyncKeyPressed(VirtualKey::Escape)) {
        if (!pass()) {
            return;
        }
    }
}
