// Reading a 3DS scene of a few thousand faces (a textured grid with its
// face-material list and an animated camera), dump included, against a
// memcpy of the file's bytes and against lib3ds reading the same file.
#include <benchmark/benchmark.h>

#include <lib3ds/file.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/reader_3ds.h"
#include "model/scene.h"
#include "ratio_reporter.h"
#include "tests/support/chunk_writer.h"

namespace {

using fixture::Chunk;

// 41 x 41 = 1681 vertices and 40 * 40 * 2 = 3200 triangles; both counts are written as 16-bit
// values.
constexpr int kGrid = 40; // 41 x 41 vertices, 3200 faces

fixture::Bytes gridScene()
{
    const int side = kGrid + 1;
    Chunk vertices(0x4110);
    Chunk coords(0x4140);
    vertices.u16(static_cast<uint16_t>(side * side));
    coords.u16(static_cast<uint16_t>(side * side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Vertex (x, y) sits at (2.5 x, 2.5 y, 0.3 * ((x * y) % 7)); for x = 3, y = 4, 12 % 7
            // = 5 gives z = 1.5.
            vertices.vec(static_cast<float>(x) * 2.5f, static_cast<float>(y) * 2.5f, static_cast<float>((x * y) % 7) * 0.3f);
            // Texture coordinates run from 0 to 1 across the grid in steps of 1/40.
            coords.f32(static_cast<float>(x) / kGrid).f32(static_cast<float>(y) / kGrid);
        }
    }
    Chunk faces(0x4120);
    Chunk list(0x4130);
    faces.u16(static_cast<uint16_t>(kGrid * kGrid * 2));
    // The face list names the material "Grid" and, through the loop below, lists every face index
    // from 0 to 3199.
    list.str("Grid").u16(static_cast<uint16_t>(kGrid * kGrid * 2));
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const auto v = static_cast<uint16_t>(y * side + x);
            // Each cell gives two triangles, (v, v+1, v+side+1) and (v, v+side+1, v+side), each
            // followed by a fourth 16-bit value (6, then 3); cell (0, 0) gives (0, 1, 42) and (0,
            // 42, 41).
            faces.u16(v).u16(static_cast<uint16_t>(v + 1)).u16(static_cast<uint16_t>(v + side + 1)).u16(6);
            faces.u16(v).u16(static_cast<uint16_t>(v + side + 1)).u16(static_cast<uint16_t>(v + side)).u16(3);
        }
    }
    for (int f = 0; f < kGrid * kGrid * 2; ++f) {
        list.u16(static_cast<uint16_t>(f));
    }
    // The face list nests inside the face chunk; the mesh then holds vertices, coordinates and
    // faces in that order.
    faces.add(list);
    Chunk mesh(0x4100);
    mesh.add(vertices).add(coords).add(faces);

    Chunk editor(0x3D3D);
    // One material "Grid", the object "Grid" holding the mesh, and the object "Cam" with position
    // (0, -100, 50), target (50, 50, 0) and two further floats.
    editor.add(Chunk(0x3D3E).u32(3))
        .add(Chunk(0xAFFF).add(Chunk(0xA000).str("Grid")).add(Chunk(0xA100).u16(3)))
        .add(Chunk(0x4000).str("Grid").add(mesh))
        .add(Chunk(0x4000).str("Cam").add(Chunk(0x4700).vec(0, -100, 50).vec(50, 50, 0).f32(0).f32(35)));

    Chunk track(0xB020);
    constexpr int kKeys = 300;
    // Track header of three zero fields and the key count; key k then lies at frame k * 10 with
    // position (k, -100, 50).
    track.u16(0).u32(0).u32(0).u32(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        track.u32(static_cast<uint32_t>(k * 10)).u16(0).vec(static_cast<float>(k), -100.0f, 50.0f);
    }
    Chunk node(0xB003);
    node.add(Chunk(0xB030).u16(0)).add(Chunk(0xB010).str("Cam").u16(0).u16(0).u16(0xFFFF)).add(track);
    Chunk keyframer(0xB000);
    // The frame range spans 0 to 3000, the last key's frame.
    keyframer.add(Chunk(0xB008).u32(0).u32(kKeys * 10)).add(node);

    Chunk main(0x4D4D);
    main.add(Chunk(0x0002).u32(3)).add(editor).add(keyframer);
    return main.bytes();
}

// The scene file, written once into a directory of its own.
struct SceneFile {
    std::filesystem::path dir;
    std::string path;
    std::string dumpPath;
    size_t size = 0;

    // The directory has a fixed name under the system's temp directory; create_directories leaves
    // an existing one alone, and the file is rewritten in each process.
    SceneFile()
    {
        dir = std::filesystem::temp_directory_path() / "velmorra-reader-bench";
        std::filesystem::create_directories(dir);
        path = (dir / "grid.3ds").string();
        dumpPath = (dir / "scene.txt").string();
        const fixture::Bytes bytes = gridScene();
        fixture::writeBytes(path, bytes);
        size = bytes.size();
    }
};

// Static, so the file is generated and written only on the first call.
const SceneFile& sceneFile()
{
    static const SceneFile file;
    return file;
}

void BM_MemcpyFileBytes(benchmark::State& state)
{
    const size_t size = sceneFile().size;
    std::vector<char> from(size, 1);
    std::vector<char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// A full read each call with a fresh Scene and Reader3ds, so nothing carries over between
// iterations; dumpPath may be null for the variant without a dump file.
void readOnce(const char* dumpPath)
{
    const SceneFile& file = sceneFile();
    Scene scene;
    Reader3ds reader;
    reader.openInput(file.path.c_str());
    reader.setDirectory("");
    reader.openDump(dumpPath, &scene);
    reader.read();
    // Keeps the read result observable, so the read is not optimised away.
    benchmark::DoNotOptimize(scene.getMesh(0));
}

void BM_Reader3ds(benchmark::State& state)
{
    for (auto _ : state) {
        readOnce(sceneFile().dumpPath.c_str());
    }
    // All four benchmarks count the file's size per iteration, so their throughputs compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sceneFile().size));
}

void BM_Reader3dsWithoutDumpFile(benchmark::State& state)
{
    for (auto _ : state) {
        readOnce(nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sceneFile().size));
}

void BM_Lib3ds(benchmark::State& state)
{
    for (auto _ : state) {
        // Load and free are both inside the timed loop, as the reader's Scene is built and
        // destroyed inside readOnce.
        Lib3dsFile* file = lib3ds_file_load(sceneFile().path.c_str());
        benchmark::DoNotOptimize(file);
        lib3ds_file_free(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sceneFile().size));
}

} // namespace

BENCHMARK(BM_MemcpyFileBytes);
// The unit affects only the console table; RatioReporter compares every run in seconds.
BENCHMARK(BM_Reader3ds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reader3dsWithoutDumpFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lib3ds)->Unit(benchmark::kMicrosecond);

VELMORRA_BENCHMARK_MAIN("BM_MemcpyFileBytes")
