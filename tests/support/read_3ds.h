#pragma once

// Reads a 3DS file built in a test through the real reader, the way the 3D
// effect does: scene file and dump side by side in one directory.

#include <initializer_list>
#include <memory>
#include <string>

#include "formats/reader_3ds.h"
#include "model/scene.h"
#include "support/chunk_writer.h"
#include "support/temp_dir.h"

namespace fixture {

struct LoadedScene {
    Scene scene;
    Reader3ds reader; // owns the names the scene points to
    std::string dump;
};

// Reads path with directory prefix dir + "/", dumping to dir/scene.txt.
inline std::unique_ptr<LoadedScene> read3dsFile(const std::string& dir, const std::string& path)
{
    auto loaded = std::make_unique<LoadedScene>();
    const std::string prefix = dir + "/";
    const std::string dumpPath = prefix + "scene.txt";
    loaded->reader.openInput(path.c_str());
    loaded->reader.setDirectory(prefix.c_str());
    loaded->reader.openDump(dumpPath.c_str(), &loaded->scene);
    loaded->reader.read();
    loaded->dump = readText(dumpPath);
    return loaded;
}

inline std::unique_ptr<LoadedScene> read3ds(const TempDir& dir, const Bytes& bytes)
{
    const std::string path = dir.file("scene.3ds");
    writeBytes(path, bytes);
    return read3dsFile(dir.path().string(), path);
}

// A Main chunk holding the given chunks.
inline Bytes mainChunk(std::initializer_list<Chunk> children)
{
    Chunk main(0x4D4D);
    for (const Chunk& child : children) {
        main.add(child);
    }
    return main.bytes();
}

// The dump between the Main chunk's two lines and the closing position line.
inline std::string dumpBody(const std::string& dump)
{
    const std::size_t start = dump.find('\n', dump.find('\n') + 1) + 1;
    const std::size_t end = dump.rfind("\nFile pointer: ");
    return start <= end && end != std::string::npos ? dump.substr(start, end - start) : dump;
}

} // namespace fixture
