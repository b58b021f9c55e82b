// The data generator's command line: its usage on request, and a refusal
// with the usage for anything it does not know, writing nothing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// status is the generator's exit code, or -1 when it did not exit normally; out and err hold
// everything it wrote to each stream.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the generator in `dir` with the given arguments (no spaces in them).
Outcome assetgen(const fs::path& dir, const std::vector<std::string>& args)
{
    // The capture files sit beside the scratch directory, not in it, so the emptiness check after
    // a run sees only what the generator wrote.
    const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
    const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
    // VELMORRA_BINARY_DIR is a string literal joined at compile time. Single quotes shield the
    // paths from the shell, but the arguments are appended unquoted.
    std::string command = "cd '" + dir.string() + "' && '" VELMORRA_BINARY_DIR "/tools/assetgen'";
    for (const std::string& a : args) {
        command += " " + a;
    }
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome run;
    const int status = std::system(command.c_str());
    // Anything but a normal exit, such as death by a signal, becomes -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

TEST(AssetgenOptions, HelpPrintsTheUsageAndAnythingUnknownIsRefusedWithIt)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said; // on standard error, before the usage, when refused
    };
    // A status of 0 means help was asked for, so the usage is expected on standard output. Any
    // other status expects it on standard error, after the said line.
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{}, 2, "assetgen: no output folder given"},
        {{"--bogus"}, 2, "assetgen: unknown option --bogus"},
        {{"-o", "out"}, 2, "assetgen: unknown option -o"},
        {{"out", "--force"}, 2, "assetgen: unknown option --force"},
        {{"out", "data/no_such_picture.png"}, 2, "assetgen: no such file: data/no_such_picture.png"},
        {{"--list", "extra"}, 2, "assetgen: --list takes nothing more"},
        {{"--plot-music", "x.mp3"}, 2, "assetgen: --plot-music takes MP3 DIR [FROM TO]"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        // Each case gets a fresh ScratchDir, so a file left by one case cannot hide or fail
        // another.
        ScratchDir dir("velmorra-assetgen-options");
        const Outcome run = assetgen(dir.path(), c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string& usage = c.status == 0 ? run.out : run.err;
        EXPECT_NE(usage.find("usage: assetgen OUTDIR [FILE...]"), std::string::npos) << usage;
        EXPECT_NE(usage.find("assetgen --help"), std::string::npos) << usage;
        if (c.status != 0) {
            // rfind from position 0 can only match at the start, so this checks that err begins
            // with the message and its newline.
            EXPECT_EQ(run.err.rfind(std::string(c.said) + "\n", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "");
        }
        // Nothing written: no folder named like an option, no data.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(AssetgenOptions, ListNamesTheFilesWithoutWritingAny)
{
    ScratchDir dir("velmorra-assetgen-options");
    const Outcome run = assetgen(dir.path(), {"--list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("data/intro.png\n"), std::string::npos);
    EXPECT_NE(run.out.find("discoravu-03.mp3\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
