#pragma once

// The per-frame state of the scene render (Scene::render lives in
// scene_render.cpp; its declaration is in model/scene.h). Every scene
// shares these values.

// The time of the current render, in seconds.
extern float sceneSeconds;
// The keyframe frame of the current render: 30 a second, wrapped at the
// end frame of the scene's first keyframer.
extern float sceneFrame;
// Which flare image the next lens flare uses: 0, 1, 2, 3 and round again,
// one step per render of a scene that has a light.
extern int flareIndex;

// The frame of a scene time: seconds at 30 frames a second, wrapped into
// [0, endFrame) with the end frame read as unsigned. An end frame of 0 (a
// keyframer without a frame range) holds the animation at frame 0.
float frameAt(float seconds, int endFrame);
