// What loading a small damaged file costs. Each file of the table, written
// here byte by byte, claims far more than it holds; a program of its own
// (load_probe) loads it through one of the demo's loaders, and its outcome
// and its peak memory are checked. The probe reports its own peaks: the
// resident peak a parent reads from wait4 would include the test's own size
// at the fork.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/damaged_files.h"
#include "support/mod_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory makes the figures meaningless, and no
// address-space limit can hold it: only the outcome is checked.
constexpr bool kMeasure = false;
#else
constexpr bool kMeasure = true;
#endif

// A few MiB is what these files cost; the limits leave room for the
// libraries while catching any buffer sized from what a file claims. The
// address-space limit makes such a buffer fail at once instead of filling
// the machine, and a failed allocation shows in the outcome.
constexpr long kResidentLimitKiB = 64 * 1024;
constexpr long kAddressSpaceLimitKiB = 192 * 1024;
constexpr rlim_t kAddressSpaceCap = rlim_t{512} << 20;
// Against a hang only: no file here takes a second.
constexpr rlim_t kCpuSecondsCap = 60;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The number of kB on the probe's line that starts with `key`; -1 without.
long peakKiB(const std::string& out, const std::string& key)
{
    const size_t at = out.find(key + ":");
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + key.size() + 1, nullptr, 10);
}

struct Outcome {
    int status = -1; // the exit status, or -1 when the probe did not exit
    std::string out;
    std::string err;
};

// Runs the probe on a file, with SDL's dummy drivers and no display.
Outcome runProbe(const std::string& loader, const std::string& file, const fixture::TempDir& dir)
{
    // Everything the child needs is made before the fork: between fork and
    // exec only system calls are safe.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") && !entry.starts_with("SDL_")) {
            env.push_back(entry);
        }
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SDL_VIDEODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string probe = LOAD_PROBE;
    std::string loaderArg = loader;
    std::string fileArg = file;
    char* argv[] = {probe.data(), loaderArg.data(), fileArg.data(), nullptr};
    const std::string outPath = dir.file("probe.out");
    const std::string errPath = dir.file("probe.err");

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        if (kMeasure) {
            const rlimit space{kAddressSpaceCap, kAddressSpaceCap};
            setrlimit(RLIMIT_AS, &space);
        }
        const rlimit cpu{kCpuSecondsCap, kCpuSecondsCap};
        setrlimit(RLIMIT_CPU, &cpu);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return outcome;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        return outcome;
    }
    if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    } else {
        ADD_FAILURE() << "the probe ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(DamagedFileCost, SmallFilesClaimingGigabytesCostAFewMegabytesAndEndAsDamagedFilesDo)
{
    const fixture::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // What the damaged files end with: the message, then the file and its
    // cause ({file} stands for the file's path). A file that plays says so
    // on standard output.
    const std::string notATexture = "Error: Texture file not found!\n{file}: ";
    const std::string tooLarge =
        notATexture + "too large: 16384 x 16384 pixels (at most 16384 a side, 4194304 in all)\n";
    struct Row {
        std::string name;
        std::string bytes;
        const char* loader;
        int status;
        std::string err;
        std::string out;
    };
    std::vector<Row> rows;
    // A 1 x 1 picture, then an ancillary chunk declaring 2 GiB, cut after
    // its type.
    for (const char* chunk : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP"}) {
        rows.push_back({std::string(chunk) + " chunk declaring 2 GiB", fixture::pngWithHugeChunk(chunk), "texture", 1,
                        notATexture + "truncated\n", ""});
    }
    rows.push_back({"16384 x 16384 at 1 bit, one row of data", fixture::blackPng(16384, 16384, 1), "texture", 1,
                    tooLarge, ""});
    rows.push_back({"16384 x 16384 at 1 bit, whole", fixture::blackPng(16384, 16384, 16384), "texture", 1, tooLarge,
                    ""});
    rows.push_back({"16384 x 16384 at 1 bit, whole, for a scene", fixture::blackPng(16384, 16384, 16384),
                    "scene-texture", 1, tooLarge, ""});
    // Within the budget, the pixels are allocated before the data runs out.
    rows.push_back({"2048 x 2048 at 1 bit, one row of data", fixture::blackPng(2048, 2048, 1), "texture", 1,
                    notATexture + "damaged: Not enough image data\n", ""});
    // Plays what its five frames hold: 5 x 1152 frames of sound less the
    // decoder's delay of 529.
    rows.push_back({"Info frame claiming 233016 frames", fixture::mp3WithInfoFrameClaiming(233016, 5),
                    "soundtrack", 0, "", "stream of 20924 bytes\n"});
    rows.push_back({"ID3v2 tag declaring 256 MiB", fixture::mp3WithId3TagClaiming256MiB(14), "soundtrack", 1,
                    "Bass error!: Error(41): Can't play the file\n"
                    "{file}: not MPEG audio, or no frame of it decodes\n",
                    ""});
    // Speed 31 at 32 BPM: 2.4 seconds a row, 128 times 64 rows: 5.5 hours.
    rows.push_back({"module of 5.5 hours", bytesOf(fixture::squareModBytes(31, 32, 128)), "music", 1,
                    "Bass error!: Error(1): Can't play the file\n"
                    "{file}: too long: its sound would pass 1024 MiB decoded\n",
                    ""});

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const std::string path = dir.file("file" + std::to_string(i));
        std::ofstream(path, std::ios::binary) << row.bytes;
        const Outcome outcome = runProbe(row.loader, path, dir);
        EXPECT_EQ(outcome.status, row.status);
        auto withPath = [&](std::string text) {
            for (size_t at = text.find("{file}"); at != std::string::npos; at = text.find("{file}")) {
                text.replace(at, 6, path);
            }
            return text;
        };
        EXPECT_EQ(outcome.err, withPath(row.err));
        EXPECT_TRUE(outcome.out.starts_with(row.out)) << outcome.out;
        if (kMeasure) {
            const long resident = peakKiB(outcome.out, "VmHWM");
            const long space = peakKiB(outcome.out, "VmPeak");
            EXPECT_GT(resident, 0) << outcome.out;
            EXPECT_LT(resident, kResidentLimitKiB);
            EXPECT_LT(space, kAddressSpaceLimitKiB);
        }
    }
}

// A module that plays is rendered into a buffer sized from the library's
// estimate of its length, with a margin: the sound is held once, not copied
// to trim the margin nor doubled should the rendering pass the estimate.
TEST(DamagedFileCost, AModuleThatPlaysCostsItsSoundOnce)
{
    const fixture::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // 32 orders of 7.68 seconds: over four minutes, some 40 MiB decoded.
    const std::string path = dir.file("long.mod");
    std::ofstream(path, std::ios::binary) << bytesOf(fixture::squareModBytes(6, 125, 32));
    const Outcome outcome = runProbe("music", path, dir);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string played = "music of ";
    ASSERT_TRUE(outcome.out.starts_with(played)) << outcome.out;
    const long soundKiB = std::strtol(outcome.out.c_str() + played.size(), nullptr, 10) / 1024;
    EXPECT_GT(soundKiB, 32 * 1024);
    if (kMeasure) {
        // The probe and its libraries take some 13 MiB of their own.
        EXPECT_LT(peakKiB(outcome.out, "VmHWM"), soundKiB + 24 * 1024) << outcome.out;
    }
}

} // namespace
