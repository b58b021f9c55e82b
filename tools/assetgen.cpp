// assetgen: writes every data file of the demo into one folder, which then
// serves as the demo's working directory.
//
//   assetgen OUTDIR            write everything
//   assetgen OUTDIR FILE...    write only the named files (paths as listed)
//   assetgen --list            print the paths it writes
//   assetgen --plot-music MP3 DIR [FROM TO]
//                              plot a soundtrack's waveform and spectrogram,
//                              whole or from FROM to TO seconds
//   assetgen --help            print the usage
//
// Any other option is refused with the usage and status 2.
//
// The output is the same byte for byte on every run.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "asset_job.h"
#include "music_plot.h"

namespace fs = std::filesystem;

static AssetJobs allJobs()
{
    AssetJobs jobs;
    addMusicJobs(jobs);
    addTileJobs(jobs);
    addTextureJobs(jobs);
    addBackdropJobs(jobs);
    addOverlayJobs(jobs);
    addIntroJobs(jobs);
    addGreetingJobs(jobs);
    addDigitSceneJobs(jobs);
    addPlaneSceneJobs(jobs);
    addTubeSceneJobs(jobs);
    addLandSceneJobs(jobs);
    addCoasterSceneJobs(jobs);
    addKnotSceneJobs(jobs);
    addDancerSceneJobs(jobs);
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const AssetJob& a, const AssetJob& b) { return a.cost > b.cost; });
    return jobs;
}

static void printUsage(FILE* to)
{
    std::fprintf(to, "usage: assetgen OUTDIR [FILE...]   write the demo's data (or the named files) into OUTDIR\n"
                     "       assetgen --list             print the paths it writes\n"
                     "       assetgen --plot-music MP3 DIR [FROM TO]\n"
                     "                                   plot a soundtrack, whole or from FROM to TO seconds\n"
                     "       assetgen --help             print this\n");
}

// A wrong command line gets the usage and status 2, and writes nothing.
static int refuse(const char* why, const char* what)
{
    std::fprintf(stderr, "assetgen: %s%s\n", why, what);
    printUsage(stderr);
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return refuse("no output folder given", "");
    }
    const std::string mode = argv[1];
    if (mode == "--help" || mode == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (mode == "--plot-music") {
        if (argc != 4 && argc != 6) return refuse("--plot-music takes MP3 DIR [FROM TO]", "");
        return argc == 6 ? plotMusic(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]))
                         : plotMusic(argv[2], argv[3]);
    }
    AssetJobs jobs = allJobs();
    if (mode == "--list") {
        if (argc > 2) return refuse("--list takes nothing more", "");
        for (const AssetJob& job : jobs) std::printf("%s\n", job.path.c_str());
        return 0;
    }
    // Nothing is written into a folder named like an option.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') return refuse("unknown option ", argv[i]);
    }
    fs::path out = argv[1];
    if (argc > 2) {
        std::vector<std::string> wanted(argv + 2, argv + argc);
        for (const std::string& w : wanted)
            if (std::none_of(jobs.begin(), jobs.end(), [&](const AssetJob& j) { return j.path == w; }))
                return refuse("no such file: ", w.c_str());
        std::erase_if(jobs, [&](const AssetJob& j) {
            return std::find(wanted.begin(), wanted.end(), j.path) == wanted.end();
        });
    }

    std::atomic<size_t> nextJob{0};
    std::mutex errorLock;
    std::vector<std::string> errors;
    auto worker = [&] {
        for (size_t i; (i = nextJob++) < jobs.size();) {
            const AssetJob& job = jobs[i];
            fs::path target = out / job.path;
            // Written under a temporary name and renamed, so a failed run never
            // leaves a half-written file that looks complete.
            fs::path temp = target;
            temp += ".part";
            try {
                fs::create_directories(target.parent_path());
                job.make(temp);
                fs::rename(temp, target);
            } catch (const std::exception& e) {
                std::error_code ignored;
                fs::remove(temp, ignored);
                std::lock_guard<std::mutex> lock(errorLock);
                errors.push_back(job.path + ": " + e.what());
            }
        }
    };
    unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    for (const std::string& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
}
