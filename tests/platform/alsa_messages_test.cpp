// The ALSA library reports a device it cannot open on standard error, line
// after line; the program keeps those reports to itself.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/alsa_messages.h"
#include "platform/audio.h"

namespace {

// Opens an ALSA playback device that does not exist, straight through the
// library, and returns what reached standard error meanwhile.
std::string stderrOfOpeningNoSuchDevice()
{
    using PcmOpen = int (*)(void**, const char*, int, int);
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    auto open = library != nullptr ? reinterpret_cast<PcmOpen>(dlsym(library, "snd_pcm_open")) : nullptr;
    if (open == nullptr) {
        return "no snd_pcm_open";
    }
    char path[] = "/tmp/velmorra-alsa-XXXXXX";
    const int capture = mkstemp(path);
    const int saved = dup(2);
    dup2(capture, 2);
    void* pcm = nullptr;
    const int result = open(&pcm, "velmorra_no_such_device", 0 /* playback */, 0);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[4096];
    lseek(capture, 0, SEEK_SET);
    for (ssize_t n; (n = read(capture, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(capture);
    unlink(path);
    return result < 0 ? text : "the device opened";
}

bool haveAlsa()
{
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    return library != nullptr;
}

// Each case in a process of its own: the library's error handler is one for
// the whole process. The child reports what the library wrote between
// brackets.
TEST(AlsaMessagesDeathTest, TheLibraryIsNoisyUntilSilenced)
{
    if (!haveAlsa()) {
        GTEST_SKIP() << "no ALSA library here";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without the filter the library's noise shows: the test can see it.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "[%s]", stderrOfOpeningNoSuchDevice().c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[ALSA lib [^]]*velmorra_no_such_device");
    EXPECT_EXIT(
        {
            const bool silenced = silenceAlsaMessages();
            std::fprintf(stderr, "%d[%s]", silenced, stderrOfOpeningNoSuchDevice().c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^1\\[\\]$");
}

// SDL's own ALSA output on a device that cannot open: the sound layer fails
// with SDL's reason and not a line reaches standard error.
TEST(AlsaMessagesDeathTest, AFailingSoundDeviceLeavesStandardErrorToTheProgram)
{
    if (!haveAlsa()) {
        GTEST_SKIP() << "no ALSA library here";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            setenv("AUDIODEV", "velmorra_no_such_device", 1);
            const bool started = audioInit(1, 44100);
            std::fprintf(stderr, "%d %d (%s)", started, audioErrorGetCode(), audioErrorText());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^0 3 \\(ALSA: [^)]+\\)$");
}

} // namespace
