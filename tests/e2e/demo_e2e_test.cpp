#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "tests/e2e/x_session.h"
#include "tests/support/png_write.h"

namespace {

using e2e::Clock;
using e2e::DemoRun;
using e2e::XServer;
using std::chrono::milliseconds;

const char* const kTitle = "another software demo by drevik";
const e2e::fs::path kData = VELMORRA_DEMO_DIR;

// Start-up, from the window's appearance to the first frame, takes two
// seconds of waiting plus the loading.
constexpr milliseconds kStartup{20000};

DecodedImage intro()
{
    DecodedImage image;
    decodeImageFile((kData / "data" / "intro.png").c_str(), image);
    return image;
}

// Pixels that differ, comparing red, green and blue.
long differences(const DecodedImage& a, const DecodedImage& b)
{
    if (a.width != b.width || a.height != b.height) {
        return -1;
    }
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        n += ((a.pixels[i] ^ b.pixels[i]) & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return n;
}

// The picture scaled by a whole factor and centred on black in a screen.
DecodedImage centredOnBlack(const DecodedImage& picture, int factor, int width, int height)
{
    DecodedImage screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    const int left = (width - picture.width * factor) / 2;
    const int top = (height - picture.height * factor) / 2;
    for (int y = 0; y < picture.height * factor; ++y) {
        for (int x = 0; x < picture.width * factor; ++x) {
            screen.pixels[static_cast<size_t>((top + y) * width + left + x)] =
                picture.pixels[static_cast<size_t>(y / factor * picture.width + x / factor)];
        }
    }
    return screen;
}

// Polls screenshots until one equals the expected picture; the differing
// pixel count of the last one otherwise.
long waitForPicture(const XServer& x, const std::string& window, const DecodedImage& expected, milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    long diff = -1;
    do {
        diff = differences(x.screenshot(window), expected);
        if (diff == 0) {
            return 0;
        }
        e2e::sleepMs(50);
    } while (Clock::now() < until);
    return diff;
}

class DemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e2e::fs::exists(kData / "data" / "intro.png")) << "no demo data in " << kData;
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
    }

    // Starts the windowed demo and waits for its window.
    unsigned long startDemo(DemoRun& run)
    {
        run.start();
        const unsigned long window = x_.findWindow(kTitle, kStartup);
        EXPECT_NE(window, 0u) << run.errors();
        return window;
    }

    // Presses Up and returns the time mark it writes.
    std::optional<double> mark(DemoRun& run, unsigned long window)
    {
        const size_t before = run.marks().size();
        x_.key(window, "Up");
        const auto until = Clock::now() + kStartup;
        while (Clock::now() < until && run.running()) {
            const std::vector<double> marks = run.marks();
            if (marks.size() > before) {
                return marks.back();
            }
            e2e::sleepMs(10);
        }
        return std::nullopt;
    }

    // Waits for the main loop: a mark after the music has started.
    std::optional<double> waitForMusic(DemoRun& run, unsigned long window)
    {
        const auto until = Clock::now() + kStartup;
        while (Clock::now() < until) {
            const std::optional<double> t = mark(run, window);
            if (!t || *t > 0.0) {
                return t;
            }
            e2e::sleepMs(100);
        }
        return std::nullopt;
    }

    XServer x_;
};

TEST_F(DemoTest, StartUpShowsTheLoadingPictureExactlyAndEmptiesTheMarks)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    // Marks of an earlier run.
    std::ofstream(run.dir() / "synch.txt") << "12.34\n56.78\n";
    const unsigned long window = startDemo(run);
    ASSERT_NE(window, 0u);
    // The picture stays up while everything loads and for two seconds more; a
    // loaded machine may be slow to show or capture it.
    EXPECT_EQ(waitForPicture(x_, std::to_string(window), intro(), milliseconds(4000)), 0);
    EXPECT_TRUE(run.running());

    // Emptied during start-up, and still empty at the end of a run without Up.
    const auto until = Clock::now() + kStartup;
    while (!run.marksText().empty() && Clock::now() < until) {
        e2e::sleepMs(20);
    }
    EXPECT_EQ(run.marksText(), "");
    x_.key(window, "Escape");
    const std::optional<int> status = run.waitExit(kStartup);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(e2e::fs::exists(run.dir() / "synch.txt"));
    EXPECT_EQ(run.marksText(), "");
}

TEST_F(DemoTest, UpWritesTheTimeOnScreenAndEscapeEndsWithStatus0)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    const unsigned long window = startDemo(run);
    ASSERT_NE(window, 0u);
    const std::optional<double> first = waitForMusic(run, window);
    ASSERT_TRUE(first) << run.errors();
    e2e::sleepMs(300);
    const std::optional<double> second = mark(run, window);
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first + 0.25);
    EXPECT_LT(*second, *first + 2.0);
    // Two decimals, one mark a line.
    const std::string text = run.marksText();
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        ASSERT_GE(line.size(), 4u);
        EXPECT_EQ(line[line.size() - 3], '.') << line;
        start = end + 1;
    }

    const auto pressed = Clock::now();
    x_.key(window, "Escape");
    const std::optional<int> status = run.waitExit(milliseconds(3000));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_LT(Clock::now() - pressed, milliseconds(1000));
}

TEST_F(DemoTest, RightAndLeftMoveTheTimeByTwoSecondsNeverBelowZero)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    const unsigned long window = startDemo(run);
    ASSERT_NE(window, 0u);
    const std::optional<double> start = waitForMusic(run, window);
    ASSERT_TRUE(start) << run.errors();

    double previous = *start;
    for (int i = 0; i < 3; ++i) {
        x_.key(window, "Right");
        const std::optional<double> t = mark(run, window);
        ASSERT_TRUE(t);
        EXPECT_GT(*t - previous, 1.95);
        EXPECT_LT(*t - previous, 2.6);
        previous = *t;
    }
    x_.key(window, "Left");
    const std::optional<double> back = mark(run, window);
    ASSERT_TRUE(back);
    EXPECT_LT(*back - previous, -1.4);
    EXPECT_GT(*back - previous, -2.05);

    // More Lefts than the time allows: back to the start, and the demo goes on.
    x_.run({"xdotool", "key", "--window", std::to_string(window), "Left", "Left", "Left", "Left"});
    const std::optional<double> atStart = mark(run, window);
    ASSERT_TRUE(atStart);
    EXPECT_GE(*atStart, 0.0);
    EXPECT_LT(*atStart, 0.6);
    EXPECT_TRUE(run.running());
}

TEST_F(DemoTest, CloseRequestIsRefusedAndTheDemoEndsByItselfAtTheEndTime)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    const unsigned long window = startDemo(run);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForMusic(run, window)) << run.errors();

    x_.requestClose(window);
    EXPECT_FALSE(run.waitExit(milliseconds(1000))) << "the close box ended the demo";
    ASSERT_TRUE(mark(run, window));

    // Right presses carry the music to 110.85 s quickly.
    std::optional<int> status;
    const auto until = Clock::now() + milliseconds(60000);
    while (!status && Clock::now() < until) {
        x_.run({"xdotool", "key", "--window", std::to_string(window), "Right", "Right", "Right", "Right"});
        status = run.waitExit(milliseconds(30));
    }
    ASSERT_TRUE(status) << "still running after a minute of Right presses";
    EXPECT_EQ(*status, 0) << run.errors();
    const std::vector<double> marks = run.marks();
    ASSERT_FALSE(marks.empty());
    EXPECT_LT(marks.back(), 110.85);
}

// Ways to break the demo's data in a scratch copy.
void removeFile(const e2e::fs::path& file) { e2e::fs::remove(file); }

// Keeps the first `percent` of the file's bytes: valid data, then the end.
void cutAt(const e2e::fs::path& file, int percent)
{
    std::string bytes = e2e::readFile(file);
    bytes.resize(bytes.size() * static_cast<size_t>(percent) / 100);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}
void cutAt10(const e2e::fs::path& file) { cutAt(file, 10); }
void cutAt50(const e2e::fs::path& file) { cutAt(file, 50); }

// A folder where the file was: the program cannot open it, whoever runs it
// (root reads a file of any permissions).
void replaceByFolder(const e2e::fs::path& file)
{
    e2e::fs::remove(file);
    e2e::fs::create_directory(file);
}

void declareHugeSize(const e2e::fs::path& file) { ASSERT_TRUE(writePngHeader(file.c_str(), 100000, 100000)); }

// The working directory (".") holds none of the demo's files: a start from
// another folder.
void emptyTheFolder(const e2e::fs::path& folder)
{
    for (const auto& entry : e2e::fs::directory_iterator(folder)) {
        e2e::fs::remove_all(entry.path());
    }
}

void leaveAsIs(const e2e::fs::path&) {}

struct BrokenData {
    const char* name;
    const char* file;
    void (*damage)(const e2e::fs::path& file);
    std::vector<std::string> env;
    const char* caption;
    // What standard error must hold: the message, then the line that names
    // the file or the device, its cause and what to do.
    const char* said;
};

void PrintTo(const BrokenData& c, std::ostream* os) { *os << c.name; }

class BrokenDataTest : public DemoTest, public testing::WithParamInterface<BrokenData> {};

// The message box is shown on the virtual display and dismissed with Return,
// as a person would; its text is on standard error as well, with one more
// line that says why. The box comes at start-up, before the music would play.
TEST_P(BrokenDataTest, EndsWithItsMessageTheCauseAndStatus1)
{
    const BrokenData& c = GetParam();
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    const e2e::fs::path file = run.dir() / c.file;
    ASSERT_TRUE(e2e::fs::exists(file));
    c.damage(file);
    run.start(c.env);
    const unsigned long box = x_.findWindow(c.caption, kStartup);
    ASSERT_NE(box, 0u) << "no message box; standard error: " << run.errors();
    const std::string errors = run.errors();
    EXPECT_TRUE(std::regex_search(errors, std::regex(c.said))) << errors;
    EXPECT_EQ(errors.find("ALSA lib"), std::string::npos) << errors;
    std::optional<int> status;
    const auto until = Clock::now() + milliseconds(10000);
    while (!status && Clock::now() < until) {
        x_.key(box, "Return");
        status = run.waitExit(milliseconds(200));
    }
    ASSERT_TRUE(status) << "the box was not dismissed";
    EXPECT_EQ(*status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDataTest,
    testing::Values(
        BrokenData{"MissingTexture", "data/overlay.png", removeFile, {}, "Error",
                   "Error: Texture file not found!\n"
                   "data/overlay\\.png: cannot be opened: No such file or directory \\(working directory /[^)]*\\)\n"},
        BrokenData{"UnreadableTexture", "data/texture_rose.png", replaceByFolder, {}, "Error",
                   "Error: Texture file not found!\ndata/texture_rose\\.png: cannot be opened: Is a directory\n"},
        BrokenData{"TruncatedTexture", "data/texture_rose.png", cutAt50, {}, "Error",
                   "Error: Texture file not found!\ndata/texture_rose\\.png: truncated\n"},
        BrokenData{"HugeTexture", "data/overlay2.png", declareHugeSize, {}, "Error",
                   "Error: Texture file not found!\n"
                   "data/overlay2\\.png: too large: 100000 x 100000 pixels "
                   "\\(at most 16384 a side, 4194304 in all\\)\n"},
        BrokenData{"OutsideTheDemoFolder", ".", emptyTheFolder, {}, "Error",
                   "Error: Texture file not found!\n"
                   "data/intro\\.png: cannot be opened: No such file or directory \\(working directory /[^)]*\\)\n"},
        BrokenData{"MissingSoundtrack", "discoravu-03.mp3", removeFile, {}, "Bass error!",
                   "Bass error!: Error\\(2\\): Can't play the file\n"
                   "discoravu-03\\.mp3: cannot be opened: No such file or directory"},
        BrokenData{"SoundtrackCutAt10Percent", "discoravu-03.mp3", cutAt10, {}, "Bass error!",
                   "Bass error!: Error\\(0\\): Can't play the file\n"
                   "discoravu-03\\.mp3: 1[0-2]\\.[0-9]{2} s long, shorter than the show's 110\\.85 s\n"},
        BrokenData{"SoundtrackCutAt50Percent", "discoravu-03.mp3", cutAt50, {}, "Bass error!",
                   "Bass error!: Error\\(0\\): Can't play the file\n"
                   "discoravu-03\\.mp3: 5[6-9]\\.[0-9]{2} s long, shorter than the show's 110\\.85 s\n"},
        // SDL's ALSA output on a device that does not exist: the library's
        // own reports stay off standard error.
        BrokenData{"NoSoundDevice", "discoravu-03.mp3", leaveAsIs,
                   {"SDL_AUDIODRIVER=alsa", "AUDIODEV=velmorra_no_such_device"}, "Bass error!",
                   "Bass error!: Error\\(3\\): Can't initialize device\n"
                   "No sound device \\([^\n]+\\): SDL_AUDIODRIVER=dummy plays the demo without sound\n"}),
    [](const testing::TestParamInfo<BrokenData>& param) { return std::string(param.param.name); });

// A soundtrack cut just short of its end is still longer than the show.
TEST_F(DemoTest, SoundtrackCutAt99PercentStillPlays)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    cutAt(run.dir() / "discoravu-03.mp3", 99);
    const unsigned long window = startDemo(run);
    ASSERT_NE(window, 0u);
    const std::optional<double> t = waitForMusic(run, window);
    ASSERT_TRUE(t) << run.errors();
    EXPECT_GT(*t, 0.0);
    EXPECT_EQ(run.errors(), "");
    x_.key(window, "Escape");
    const std::optional<int> status = run.waitExit(kStartup);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// No display and no driver asked for: SDL would fall back to drawing
// off-screen, and the demo would play unseen. It stops at once instead.
TEST_F(DemoTest, WithoutADisplayEndsWithTheMessageAndTheWayOut)
{
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    run.start({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    const std::optional<int> status = run.waitExit(kStartup);
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_EQ(*status, 1);
    const std::string errors = run.errors();
    EXPECT_NE(errors.find("Error: Failed to Init DirectDraw\n"
                          "No display (DISPLAY is not set): run it where DISPLAY names a running X server (or "
                          "WAYLAND_DISPLAY a Wayland one) to show the picture\n"),
              std::string::npos)
        << errors;
}

// Full screen with a window manager, which gives the window the screen when
// asked, and on a bare X server, where nobody does and the program must
// cover the screen itself.
struct Session {
    const char* name;
    bool windowManager;
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

class FullScreenTest : public testing::TestWithParam<Session> {
protected:
    // 1600 x 1200 has no 512 x 384 mode: the frame is scaled by 3.
    XServer x_{1600, 1200, GetParam().windowManager};
};

TEST_P(FullScreenTest, CoversTheScreenScaledByAWholeFactorWithTheCursorHidden)
{
    ASSERT_TRUE(e2e::fs::exists(kData / "data" / "intro.png")) << "no demo data in " << kData;
    ASSERT_TRUE(x_.ok());
    // The pointer is visible before the demo starts.
    x_.run({"xdotool", "mousemove", "800", "600"});
    ASSERT_EQ(x_.cursorHidden(), std::optional<bool>(false));
    DemoRun run(x_, VELMORRA_FULLSCREEN_PROGRAM, kData);
    run.start();
    const unsigned long window = x_.findWindow(kTitle, kStartup);
    ASSERT_NE(window, 0u) << run.errors();
    EXPECT_EQ(waitForPicture(x_, "root", centredOnBlack(intro(), 3, 1600, 1200), milliseconds(4000)), 0);
    const std::optional<bool> hidden = x_.cursorHidden();
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(*hidden);
    x_.key(window, "Escape");
    const std::optional<int> status = run.waitExit(kStartup);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, FullScreenTest,
                         testing::Values(Session{"WithWindowManager", true}, Session{"WithoutWindowManager", false}),
                         [](const testing::TestParamInfo<Session>& param) { return std::string(param.param.name); });

} // namespace
