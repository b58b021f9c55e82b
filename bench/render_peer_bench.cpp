// Each 3D scene of the demo at its costliest frame: our renderer on one core
// against Mesa's llvmpipe (through OSMesa) with 8 and with 1 rasterizer
// threads, drawing the same camera-space triangles with the same textures
// at 512 x 384 with a depth buffer.
//
//   taskset -c 0-7 build/bench/render_peer_bench [--png=DIR]
//
// (--benchmark_repetitions=N runs each side N times over; the table's
// medians then take in every frame of every repetition.)
//
// The process pins itself to the first CPU it may use for our renderer
// (which is single-threaded), and each llvmpipe run happens in a child
// process that gets every CPU of the set back: llvmpipe reads
// LP_NUM_THREADS once per process, when its screen is made. It counts the
// rasterizer threads; the calling thread still transforms, clips and bins
// beside them, so "1t" is two threads at work. --png=DIR
// writes both pictures of every scene once (ours_NAME.png,
// llvmpipe_NAME.png) so the two can be compared by eye.
//
// The costliest frame of a scene: every frame of its window at the demo's
// 60 frames a second is drawn once in isolation (depth clear and
// FX_3ds::render at that time) and timed; the sixteen dearest are timed
// again, the least of nine runs each, and the dearest of those wins.
// Timing rather than counting triangles, because what a frame costs depends
// on which stage (clipping, spans, texels) it loads; frames of nearly the
// same cost may take turns from run to run.
//
// Both sides are timed frame by frame with the same clock, and the table at
// the end gives medians:
// - ours: clear of the frame's rows of the depth buffer, as the timeline
//   clears it, then FX_3ds::render (clear of the target, scene transform,
//   clipping, filling against the depth buffer, the lens flare where the
//   scene has a light);
// - llvmpipe: glClear of colour and depth, one glDrawArrays per mesh from
//   client-side arrays (so the vertices are handed over every frame, as our
//   side transforms them every frame), glFinish. Vertices are the frame's
//   camera-space positions, three per face, read from the meshes after our
//   render (so after the wobble); flat meshes carry each face's lit colour
//   worked out beforehand with our lighting rule, textured ones their
//   corners' texture coordinates. Textures are uploaded once, nearest
//   filtering, wrapping, with an alpha test where our fillers skip the
//   transparent texel. Projection: focal 256 about (256, 192), far 10000,
//   x mirrored as our screen columns run, half a row shifted as our fillers
//   sample rows; near 0.01, not 1, because our clipping has no near plane
//   short of the eye (the side planes meet there) and the plane's costliest
//   frames come that close.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/mesh.h"
#include "model/scene.h"
#include "render/depth_buffer.h"
#include "render/fx_3ds.h"
#include "render/render_frame.h"
#include "sequencer/timeline.h"
#include "support/demo_frames.h"
#include "support/demo_timeline.h"
#include "support/png_write.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = kRenderWidth;
constexpr int kHeight = kRenderHeight;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr int kOurFrames = 200;
constexpr int kPeerFrames = 100;
constexpr int kPeerWarmUp = 3;
constexpr int kPeerThreads[] = {8, 1};
constexpr int kCandidates = 16;
constexpr int kCandidateRuns = 9;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0.0;
    }
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The demo's 3D effects in list order, by the name of what they show.
constexpr const char* kSceneNames[] = {"digits", "digits", "digits", "digits", "digits",  "digits", "digits",
                                       "plane",  "foil",   "winter", "summer", "coaster", "knot",   "dancer"};

// One draw call of the peer: one mesh's faces, three vertices a face.
struct PeerBatch {
    GLenum keptWinding = 0; // the front face kept when culling, 0 for none
    bool depthTest = true;
    const Image* texture = nullptr;
    std::vector<float> xyz;    // camera space
    std::vector<float> uv;     // textured batches
    std::vector<uint8_t> rgba; // untextured batches
    int count() const { return static_cast<int>(xyz.size() / 3); }
};

struct PeerFrame {
    uint32_t clearColour = 0;
    std::vector<PeerBatch> batches;
};

// One scene of the demo: its effects (the digits are seven), the frame
// picked for it and what both sides draw there.
struct SceneCase {
    std::string name;
    std::vector<FX_3ds*> effects;
    FX_3ds* effect = nullptr; // the one at the picked frame
    float time = 0.0f;
    int frame = 0;
    double searchMs = 0.0;
    int faces = 0;
    std::string meshes; // a short account of the meshes and their modes
    PeerFrame peer;
    std::vector<uint32_t> ours; // our picture at that frame
};

std::vector<SceneCase> g_scenes;
std::string g_pngDir;
cpu_set_t g_allCpus;
int g_ourCpu = 0;
// Milliseconds of every frame timed, per scene and column ("ours",
// "llvmpipe 8t", ...), over all repetitions of a run.
std::map<std::string, std::map<std::string, std::vector<double>>> g_times;
std::map<std::string, double> g_sameShare; // share of pixels alike, per scene
std::string g_peerRenderer;

// One isolated frame of a 3D effect at time t, as the timeline draws it:
// the frame's rows of the depth buffer cleared, the keys applied, the
// effect rendered.
void renderAt(FX_3ds& fx, float t)
{
    fx.isActive(t);
    fx.applyKeys();
    clearFrameDepth();
    fx.render();
}

double timedRenderAt(FX_3ds& fx, float t)
{
    const auto start = Clock::now();
    renderAt(fx, t);
    benchmark::ClobberMemory();
    return msSince(start);
}

// Noise on a shared machine only ever adds time: the least of a few runs
// is the frame's own cost.
double leastOf(int runs, FX_3ds& fx, float t)
{
    double least = timedRenderAt(fx, t);
    for (int r = 1; r < runs; ++r) {
        least = std::min(least, timedRenderAt(fx, t));
    }
    return least;
}

struct Candidate {
    double ms;
    FX_3ds* fx;
    int frame;
};

void pickCostliestFrame(SceneCase& sc)
{
    std::vector<Candidate> all;
    const int n = fixture::demoFrameCount();
    for (FX_3ds* fx : sc.effects) {
        for (int i = 0; i < n; ++i) {
            const float t = fixture::demoFrameTime(i);
            if (fx->start <= t && t < fx->end) {
                all.push_back({timedRenderAt(*fx, t), fx, i});
            }
        }
    }
    if (all.empty()) {
        return;
    }
    const size_t keep = std::min(all.size(), static_cast<size_t>(kCandidates));
    std::partial_sort(all.begin(), all.begin() + static_cast<long>(keep), all.end(),
                      [](const Candidate& a, const Candidate& b) { return a.ms > b.ms; });
    Candidate best{-1.0, nullptr, 0};
    for (size_t k = 0; k < keep; ++k) {
        const double ms = leastOf(kCandidateRuns, *all[k].fx, fixture::demoFrameTime(all[k].frame));
        if (ms > best.ms) {
            best = {ms, all[k].fx, all[k].frame};
        }
    }
    sc.effect = best.fx;
    sc.frame = best.frame;
    sc.time = fixture::demoFrameTime(best.frame);
    sc.searchMs = best.ms;
}

bool texturedMode(int mode) { return mode == kRenderTextured || mode == kRenderTexturedAlt; }

// The texture the textured modes draw a mesh with: that of the material of
// its last face, as the renderer picks it; null when there is none.
const Image* meshTexture(const Scene& scene, const Mesh& mesh)
{
    if (mesh.faceCount <= 0) {
        return nullptr;
    }
    const Material* material = scene.getMaterial(mesh.faces[static_cast<size_t>(mesh.faceCount - 1)].material);
    const Image* texture = material != nullptr ? material->getTexture(material->currentTexture) : nullptr;
    return texture != nullptr && texture->pixels != nullptr && texture->width > 0 && texture->height > 0 ? texture
                                                                                                        : nullptr;
}

// Screen point and depth of a camera-space point, as our fillers get them.
Vector3 screenOf(const Vector3& p)
{
    return Vector3(p.x * 256.0f / p.z + 256.0f, 192.0f - p.y * 256.0f / p.z, p.z);
}

// Our flat shading of one face: lit from the eye's side by its normal on
// the screen; without the back-face test the light comes from behind and
// faces it does not reach are not drawn (false).
bool flatColour(const Mesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c, uint8_t* rgba)
{
    const uint32_t fill = mesh.fillColour;
    float intensity = 1.0f;
    if (mesh.lighting == 1) {
        Vector3 normal;
        faceNormal(normal, screenOf(a), screenOf(b), screenOf(c));
        intensity = mesh.backFaceTest == 1 ? normal.z : -normal.z;
        if (mesh.backFaceTest != 1 && !(intensity > 0.0f)) {
            return false;
        }
        intensity = intensity >= 1.0f ? 1.0f : intensity >= 0.0f ? intensity : 0.0f;
    }
    rgba[0] = static_cast<uint8_t>(intensity * static_cast<float>(fill >> 16 & 0xFF));
    rgba[1] = static_cast<uint8_t>(intensity * static_cast<float>(fill >> 8 & 0xFF));
    rgba[2] = static_cast<uint8_t>(intensity * static_cast<float>(fill & 0xFF));
    rgba[3] = 255;
    return true;
}

void pushCorner(PeerBatch& batch, const Vector3& p)
{
    batch.xyz.insert(batch.xyz.end(), {p.x, p.y, p.z});
}

// The mesh's faces as the peer draws them, from the transformed vertices
// the frame left in the mesh. Our back-face test keeps faces whose screen
// corners run clockwise in GL's window coordinates; without it, the flat
// lighting keeps those that run the other way.
void addMeshBatch(PeerFrame& frame, const Scene& scene, const Mesh& mesh)
{
    PeerBatch batch;
    batch.depthTest = mesh.depthTest == 1;
    // The textured modes draw flat polygons where the material has no
    // texture.
    const Image* texture = texturedMode(mesh.renderMode) ? meshTexture(scene, mesh) : nullptr;
    const bool flat = mesh.renderMode == kRenderFlat || (texturedMode(mesh.renderMode) && texture == nullptr);
    if (texture == nullptr && !flat) {
        return; // the wire and sprite modes, which no demo scene uses
    }
    if (texture != nullptr) {
        batch.texture = texture;
        batch.keptWinding = mesh.backFaceTest == 1 ? GL_CW : 0;
    } else {
        batch.keptWinding = mesh.lighting == 1 && mesh.backFaceTest != 1 ? GL_CCW : 0;
    }
    for (int i = 0; i < mesh.faceCount; ++i) {
        const Face& f = mesh.faces[static_cast<size_t>(i)];
        const int corners[3] = {f.a, f.b, f.c};
        if (std::any_of(corners, corners + 3, [&](int k) { return k < 0 || k >= mesh.vertexCount; })) {
            continue;
        }
        const Vector3& a = mesh.transformed[static_cast<size_t>(f.a)].position;
        const Vector3& b = mesh.transformed[static_cast<size_t>(f.b)].position;
        const Vector3& c = mesh.transformed[static_cast<size_t>(f.c)].position;
        if (flat) {
            uint8_t rgba[4];
            if (!flatColour(mesh, a, b, c, rgba)) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                batch.rgba.insert(batch.rgba.end(), rgba, rgba + 4);
            }
        } else {
            batch.uv.insert(batch.uv.end(), {f.uvA.x, f.uvA.y, f.uvB.x, f.uvB.y, f.uvC.x, f.uvC.y});
        }
        pushCorner(batch, a);
        pushCorner(batch, b);
        pushCorner(batch, c);
    }
    if (batch.count() > 0) {
        frame.batches.push_back(std::move(batch));
    }
}

const char* modeName(int mode)
{
    switch (mode) {
    case kRenderJitteredWire: return "jittered wire";
    case kRenderWire: return "wire";
    case kRenderFlat: return "flat";
    case kRenderNothing: return "hidden";
    case kRenderTextured:
    case kRenderTexturedAlt: return "textured";
    case kRenderSprites: return "sprites";
    case kRenderClippedWire: return "clipped wire";
    default: return "none";
    }
}

// Renders the picked frame once more and takes from it our picture and
// everything the peer draws.
void capture(SceneCase& sc)
{
    renderAt(*sc.effect, sc.time);
    const Image& target = *sc.effect->target;
    sc.ours.assign(target.pixels, target.pixels + kPixels);
    const Scene& scene = *sc.effect->getScene();
    sc.peer.clearColour = sc.effect->clearColour;
    std::map<std::string, int> modes;
    for (int m = 0; m < scene.getMeshCount(); ++m) {
        const Mesh& mesh = *scene.getMesh(m);
        sc.faces += mesh.faceCount;
        const bool untextured = texturedMode(mesh.renderMode) && meshTexture(scene, mesh) == nullptr;
        modes[untextured ? "flat (no texture)" : modeName(mesh.renderMode)] += 1;
        addMeshBatch(sc.peer, scene, mesh);
    }
    for (const auto& [mode, count] : modes) {
        sc.meshes += (sc.meshes.empty() ? "" : ", ") + std::to_string(count) + " " + mode;
    }
}

// --- llvmpipe, in a child process ------------------------------------------------------------------

struct PeerReport {
    char renderer[96] = {};
    int ok = 0;
};

// All of the bytes through read or write, however the pipe splits them.
template <typename Io, typename Byte>
bool transferAll(Io io, int fd, Byte* p, size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = io(fd, p, bytes);
        if (n <= 0) {
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t bytes)
{
    return transferAll(write, fd, static_cast<const char*>(data), bytes);
}

bool readAll(int fd, void* data, size_t bytes) { return transferAll(read, fd, static_cast<char*>(data), bytes); }

// Our transparent texel (opaque black) gets alpha 0 for the alpha test;
// every other texel is opaque.
std::vector<uint32_t> withTransparency(const Image& texture)
{
    std::vector<uint32_t> texels(texture.pixels, texture.pixels + static_cast<size_t>(texture.width) * texture.height);
    for (uint32_t& t : texels) {
        t = t == 0xFF000000u ? 0u : (t | 0xFF000000u);
    }
    return texels;
}

void setUpPeerState(const PeerFrame& frame, std::map<const Image*, GLuint>& textures)
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Focal 256 about (256, 192): the frustum's sides at +-n and +-0.75 n.
    // Our fillers draw row r where a triangle covers y = r + 1 (GL samples
    // at r + 0.5), and columns grow to the right as camera x falls (left
    // and right swapped). With OSMesa's bottom-up rows, buffer row r is then
    // our row r.
    glTranslatef(0.0f, -0.5f / 192.0f, 0.0f);
    glFrustum(0.01, -0.01, -0.0075, 0.0075, 0.01, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const uint32_t c = frame.clearColour;
    glClearColor(static_cast<float>(c >> 16 & 0xFF) / 255.0f, static_cast<float>(c >> 8 & 0xFF) / 255.0f,
                 static_cast<float>(c & 0xFF) / 255.0f, 0.0f);
    glShadeModel(GL_FLAT);
    glDepthFunc(GL_LESS);
    glAlphaFunc(GL_GREATER, 0.5f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const PeerBatch& b : frame.batches) {
        if (b.texture == nullptr || textures.count(b.texture) != 0) {
            continue;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const std::vector<uint32_t> texels = withTransparency(*b.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.texture->width, b.texture->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels.data());
        textures[b.texture] = name;
    }
}

// One frame of the peer: clear, every batch from client-side arrays, and
// wait for the rasterizer threads.
void drawPeerFrame(const PeerFrame& frame, const std::map<const Image*, GLuint>& textures)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const PeerBatch& b : frame.batches) {
        if (b.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        if (b.keptWinding != 0) {
            glEnable(GL_CULL_FACE);
            glFrontFace(b.keptWinding);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
        if (b.texture != nullptr) {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_ALPHA_TEST);
            glBindTexture(GL_TEXTURE_2D, textures.at(b.texture));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_ALPHA_TEST);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.rgba.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, b.count());
    }
    glFinish();
}

// Runs in the child: llvmpipe with `threads` rasterizer threads on every
// CPU the process was given; reports the renderer's name, the picture and
// the time of each of `frames` frames.
void peerChild(int fd, const PeerFrame& frame, int threads, int frames)
{
    sched_setaffinity(0, sizeof g_allCpus, &g_allCpus);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    PeerReport report;
    std::vector<uint32_t> pixels(kPixels);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        writeAll(fd, &report, sizeof report);
        return;
    }
    std::snprintf(report.renderer, sizeof report.renderer, "%s",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::map<const Image*, GLuint> textures;
    setUpPeerState(frame, textures);
    for (int i = 0; i < kPeerWarmUp; ++i) {
        drawPeerFrame(frame, textures);
    }
    const std::vector<uint32_t> picture = pixels;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        drawPeerFrame(frame, textures);
        times.push_back(msSince(start));
    }
    report.ok = glGetError() == GL_NO_ERROR ? 1 : 0;
    writeAll(fd, &report, sizeof report);
    writeAll(fd, times.data(), times.size() * sizeof(double));
    writeAll(fd, picture.data(), picture.size() * sizeof(uint32_t));
    OSMesaDestroyContext(context);
}

// Forks a child for one llvmpipe run; false (with the reason in `error`)
// when it could not report.
bool runPeer(const PeerFrame& frame, int threads, int frames, std::vector<double>& times,
             std::vector<uint32_t>& picture, std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "no fork";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        peerChild(fds[1], frame, threads, frames);
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    PeerReport report;
    times.assign(static_cast<size_t>(frames), 0.0);
    picture.assign(kPixels, 0);
    bool ok = readAll(fds[0], &report, sizeof report);
    ok = ok && report.ok == 1 && readAll(fds[0], times.data(), times.size() * sizeof(double)) &&
         readAll(fds[0], picture.data(), picture.size() * sizeof(uint32_t));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    g_peerRenderer = report.renderer;
    if (!ok) {
        error = !WIFEXITED(status)            ? "the llvmpipe process died"
                : report.renderer[0] == '\0' ? "OSMesa could not make a context"
                                             : "llvmpipe reported a GL error";
    }
    return ok;
}

// Share of pixels whose channels differ by at most 16 between two pictures.
double sameShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t same = 0;
    for (size_t i = 0; i < kPixels; ++i) {
        bool close = true;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF);
            close = close && d >= -16 && d <= 16;
        }
        same += close ? 1 : 0;
    }
    return static_cast<double>(same) / static_cast<double>(kPixels);
}

void writePicture(const std::string& name, const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> opaque(pixels);
    for (uint32_t& p : opaque) {
        p |= 0xFF000000u;
    }
    const std::string path = g_pngDir + "/" + name + ".png";
    if (!writePng(path.c_str(), opaque.data(), kWidth, kHeight)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
}

// --- the benchmarks ----------------------------------------------------------------------------------

// The table column of llvmpipe with that many threads.
std::string peerColumn(int threads) { return "llvmpipe " + std::to_string(threads) + "t"; }

void BM_Ours(benchmark::State& state, SceneCase* sc)
{
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = timedRenderAt(*sc->effect, sc->time);
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
    auto& all = g_times[sc->name]["ours"];
    all.insert(all.end(), times.begin(), times.end());
}

void BM_Llvmpipe(benchmark::State& state, SceneCase* sc, int threads)
{
    std::vector<double> times;
    std::vector<uint32_t> picture;
    std::string error;
    if (!runPeer(sc->peer, threads, static_cast<int>(state.max_iterations), times, picture, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        state.SetIterationTime(times[k++] / 1000.0);
    }
    state.counters["median_ms"] = median(times);
    auto& all = g_times[sc->name][peerColumn(threads)];
    all.insert(all.end(), times.begin(), times.end());
    g_sameShare[sc->name] = sameShare(sc->ours, picture);
    if (!g_pngDir.empty() && threads == kPeerThreads[0]) {
        writePicture("llvmpipe_" + sc->name, picture);
    }
}

bool setUpScenes(Timeline& timeline, TextureList& textures, std::string& error)
{
    const fs::path demoDir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "demo";
    if (!fs::exists(demoDir / "data") || !fs::exists(demoDir / "scene")) {
        error = "no demo data in build/demo: build the demo_data target first";
        return false;
    }
    fixture::buildDemoTimeline(demoDir, timeline, textures);
    std::vector<FX_3ds*> effects;
    for (int i = 0; i < timeline.getEffectCount(); ++i) {
        if (FX_3ds* fx = asFx3ds(timeline.getEffect(i))) {
            effects.push_back(fx);
        }
    }
    const bool named = effects.size() == std::size(kSceneNames);
    for (size_t i = 0; i < effects.size(); ++i) {
        const std::string name = named ? kSceneNames[i] : "scene" + std::to_string(i);
        if (g_scenes.empty() || g_scenes.back().name != name) {
            g_scenes.push_back(SceneCase{});
            g_scenes.back().name = name;
        }
        g_scenes.back().effects.push_back(effects[i]);
    }
    return true;
}

void printTable()
{
    std::printf("\nEach 3D scene at its costliest frame, median ms per frame (ours on CPU %d; llvmpipe on %d CPUs, %s)\n",
                g_ourCpu, CPU_COUNT(&g_allCpus), g_peerRenderer.c_str());
    std::printf("  %-8s %8s %6s %-22s %8s", "scene", "time s", "faces", "meshes", "ours");
    for (int threads : kPeerThreads) {
        std::printf(" %12s", peerColumn(threads).c_str());
    }
    std::printf(" %9s %6s\n", (std::to_string(kPeerThreads[0]) + "t/ours").c_str(), "alike");
    for (const SceneCase& sc : g_scenes) {
        if (g_times.count(sc.name) == 0) {
            continue; // left out by a filter
        }
        auto& times = g_times[sc.name];
        const double ours = median(times["ours"]);
        std::printf("  %-8s %8.3f %6d %-22s %8.3f", sc.name.c_str(), static_cast<double>(sc.time), sc.faces,
                    sc.meshes.c_str(), ours);
        for (int threads : kPeerThreads) {
            std::printf(" %12.3f", median(times[peerColumn(threads)]));
        }
        const double ratio = ours > 0.0 ? median(times[peerColumn(kPeerThreads[0])]) / ours : 0.0;
        std::printf(" %8.2fx %5.1f%%\n", ratio, 100.0 * g_sameShare[sc.name]);
    }
    std::printf("Above 1x ours is the faster; alike: share of pixels within 16 per channel of llvmpipe's.\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Our own option, taken out before the benchmark library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--png=", 6) == 0) {
            g_pngDir = argv[i] + 6;
            fs::create_directories(g_pngDir);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    sched_getaffinity(0, sizeof g_allCpus, &g_allCpus);
    for (g_ourCpu = 0; g_ourCpu < CPU_SETSIZE && !CPU_ISSET(g_ourCpu, &g_allCpus); ++g_ourCpu) {
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(g_ourCpu, &one);
    sched_setaffinity(0, sizeof one, &one);

    Timeline timeline;
    TextureList textures;
    std::string error;
    if (!setUpScenes(timeline, textures, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (SceneCase& sc : g_scenes) {
        pickCostliestFrame(sc);
        if (sc.effect == nullptr) {
            continue;
        }
        capture(sc);
        std::printf("%-8s costliest at frame %d (%.3f s), %.3f ms at best\n", sc.name.c_str(), sc.frame,
                    static_cast<double>(sc.time), sc.searchMs);
        if (!g_pngDir.empty()) {
            writePicture("ours_" + sc.name, sc.ours);
        }
        benchmark::RegisterBenchmark(("ours/" + sc.name).c_str(), BM_Ours, &sc)
            ->UseManualTime()
            ->Iterations(kOurFrames)
            ->Unit(benchmark::kMillisecond);
        for (int threads : kPeerThreads) {
            benchmark::RegisterBenchmark(("llvmpipe_" + std::to_string(threads) + "t/" + sc.name).c_str(),
                                         BM_Llvmpipe, &sc, threads)
                ->UseManualTime()
                ->Iterations(kPeerFrames)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
