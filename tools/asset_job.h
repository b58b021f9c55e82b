#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One file of the demo's data: its path relative to the demo folder and the
// function that writes it. `make` writes to the path it is given (a temporary
// name beside the final one) and throws std::runtime_error on failure.
struct AssetJob {
    std::string path;
    std::function<void(const std::filesystem::path&)> make;
    // Rough relative cost, so the longest jobs start first.
    int cost = 1;
};

using AssetJobs = std::vector<AssetJob>;

// Each family of assets adds its files here; the generator runs them all.
void addTileJobs(AssetJobs& jobs);       // dot1.png to dot4.png, data/none.png
void addTextureJobs(AssetJobs& jobs);    // the tunnel and grid textures
void addBackdropJobs(AssetJobs& jobs);   // pictures behind the 3D scenes
void addOverlayJobs(AssetJobs& jobs);    // title cards and the TV frame
void addIntroJobs(AssetJobs& jobs);      // the loading picture
void addGreetingJobs(AssetJobs& jobs);   // data/greets/greet01.png to greet19.png
void addMusicJobs(AssetJobs& jobs);      // the soundtrack
void addDigitSceneJobs(AssetJobs& jobs); // scene/digits/: the countdown
void addPlaneSceneJobs(AssetJobs& jobs); // scene/plane/: the jet in the tunnel
void addTubeSceneJobs(AssetJobs& jobs);  // scene/tubes/: the foil tubes
void addLandSceneJobs(AssetJobs& jobs);  // scene/land_winter/, scene/land/: the flights
void addCoasterSceneJobs(AssetJobs& jobs); // scene/ny/coaster.3ds and its ride, coaster.ase
void addKnotSceneJobs(AssetJobs& jobs);  // scene/spline/: the knot
void addDancerSceneJobs(AssetJobs& jobs); // scene/ny/lalanimasjon.3ds: the dancer
