#pragma once

#include <vector>

#include "mesh_builder.h"
#include "scene_file.h"
#include "vec3.h"

// What of a scene the demo ever shows: the generator keeps only the faces
// that reach the screen from the views the demo takes of a scene, so the
// player does not carry (and transform, and test every frame) geometry no
// viewer sees.

// How many views a second of the scene's time the scenes are worked out
// from: two for each frame the demo draws at 60 frames a second.
constexpr double kViewsPerSecond = 120;

// One view of a scene as the demo's renderer sets it up: the eye looking at
// the target, rolled by `roll` degrees about the line of sight.
struct View {
    V3 eye, target;
    double roll = 0;
};

// The views of a scene's keyframed camera (its first camera node, target
// node and roll keys) from scene time `from` to `to` seconds, `perSecond`
// of them a second, the keys interpolated as the demo's player does: the
// positions on their Kochanek-Bartels curves, the roll linearly, the whole
// animation wrapping at the scene's end frame (30 frames a second).
std::vector<View> keyframedViews(const SceneFile& scene, double from, double to, double perSecond);

// Which of a mesh's faces the demo draws: all of them (a flat mesh, whose
// faces turned away are drawn dark), those whose corners run
// counter-clockwise as seen, the way faces look that face the viewer
// (the textured meshes), or the others (flat meshes lit from behind).
enum class DrawnSides { Both, Front, Back };

struct VisibleMesh {
    const MeshBuilder* mesh;
    DrawnSides sides;
};

// Per mesh, per face: whether the face reaches a pixel of the 512 x 384
// frame in any of the views, all the meshes hiding each other, worked out
// the way the demo's renderer clips, covers and depth-tests it. The faces
// around a seen one that are drawn at all (in front, the right way round)
// count as seen too: they may show a pixel between two views.
std::vector<std::vector<bool>> seenFaces(const std::vector<VisibleMesh>& meshes, const std::vector<View>& views);
