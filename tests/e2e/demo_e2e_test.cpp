#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/e2e/x_session.h"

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

struct BrokenData {
    const char* name;
    const char* file;
    bool corrupt; // else removed
    const char* caption;
    const char* message;
};

void PrintTo(const BrokenData& c, std::ostream* os) { *os << c.name; }

class BrokenDataTest : public DemoTest, public testing::WithParamInterface<BrokenData> {};

// The message box is shown on the virtual display and dismissed with Return,
// as a person would; its text is on standard error as well.
TEST_P(BrokenDataTest, EndsWithItsMessageAndStatus1)
{
    const BrokenData& c = GetParam();
    DemoRun run(x_, VELMORRA_PROGRAM, kData);
    const e2e::fs::path file = run.dir() / c.file;
    ASSERT_TRUE(e2e::fs::exists(file));
    if (c.corrupt) {
        std::string bytes = e2e::readFile(file);
        bytes.resize(bytes.size() / 2);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    } else {
        e2e::fs::remove(file);
    }
    run.start();
    const unsigned long box = x_.findWindow(c.caption, kStartup);
    ASSERT_NE(box, 0u) << "no message box; standard error: " << run.errors();
    EXPECT_NE(run.errors().find(c.message), std::string::npos) << run.errors();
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
    testing::Values(BrokenData{"MissingTexture", "data/overlay.png", false, "Error", "Error: Texture file not found!"},
                    BrokenData{"CorruptTexture", "data/texture_rose.png", true, "Error",
                               "Error: Texture file not found!"},
                    BrokenData{"MissingSoundtrack", "discoravu-03.mp3", false, "Bass error!",
                               "Bass error!: Error(2): Can't play the file"}),
    [](const testing::TestParamInfo<BrokenData>& param) { return std::string(param.param.name); });

class FullScreenTest : public testing::Test {
protected:
    // 1600 x 1200 has no 512 x 384 mode: the frame is scaled by 3.
    XServer x_{1600, 1200, true};
};

TEST_F(FullScreenTest, CoversTheScreenScaledByAWholeFactorWithTheCursorHidden)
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

} // namespace
