#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "formats/chunk_input.h"
#include "formats/dump_writer.h"

class Scene;
class Mesh;
class Material;
class KeyframeNode;
class Keyframer;
struct TcbParams;

// Reads one 3DS scene file chunk by chunk into a Scene and writes an account
// of every chunk it meets to a text dump ("scene.txt" beside the scene).
//
// Use, once: openInput, setDirectory, openDump, read. The walk is flat: a
// chunk is handled (its leading fields read, the rest walked as sub-chunks),
// skipped whole, or descended into, by its id. A chunk whose id the table
// lacks is descended into when its payload is whole chunks that fill it
// exactly, and skipped whole otherwise.
//
// Files may come from anywhere: a handler never reads past its chunk, counts
// are cut to what the chunk can hold, the walk only moves forward and stops
// at the end of the input, so no file makes the reader crash, hang or write
// outside a buffer. Faces whose corners name no vertex are dropped once the
// file is read.
//
// The names handed to the scene (objects, materials, nodes) belong to the
// reader: keep the reader as long as the scene.
class Reader3ds {
public:
    Reader3ds();
    ~Reader3ds();
    Reader3ds(const Reader3ds&) = delete;
    Reader3ds& operator=(const Reader3ds&) = delete;

    // Opens the scene file; the path is borrowed.
    void openInput(const char* path);
    // Texture file names are resolved against this prefix (copied).
    void setDirectory(const char* directory);
    // Opens (empties) the dump file and binds the scene to fill; the path is
    // borrowed until read returns.
    void openDump(const char* path, Scene* scene);
    // Walks the whole file, then closes both files. Without a scene file
    // nothing is read; without a dump the scene is read all the same.
    void read();

    // The name the dump gives a chunk id: its table name or "Unknown".
    static const char* chunkName(uint16_t id);

    // What the walk does with a chunk's payload.
    enum class ChunkAction : uint8_t { Handle, Skip, Descend };
    using Handler = void (Reader3ds::*)();
    struct ChunkRow {
        uint16_t id;
        const char* name;
        ChunkAction action;
        Handler handler; // for Handle rows
    };
    static constexpr int kChunkNameCount = 85;
    // The chunk table, in its order.
    static const ChunkRow chunkNames[kChunkNameCount];
    // The row of an id, or null.
    static const ChunkRow* findChunk(uint16_t id);

private:
    // The walk.
    bool readChunkHeader();
    bool readChunk();
    void skip(int64_t count);
    void skipChunk();
    void closeFiles();
    const char* readName();
    void dumpName();
    void dropFacesWithoutVertices();

    // Dump lines, printf-style; nothing is formatted when there is no dump.
    template <typename... A>
    void dump(const char* format, const A&... args)
    {
        dumpFile.print(format, args...);
    }
    void dumpText(const char* text) { dumpFile.text(text); }
    // The unsigned 16-bit count that opens a list, dumped by format, then
    // cut to the entries of entrySize bytes the rest of the chunk can hold.
    int64_t readListCount(const char* format, uint64_t entrySize);

    // The last entry of a scene list, or null when it is empty.
    Mesh* lastMesh() const;
    Material* lastMaterial() const;
    Keyframer* lastKeyframer() const;
    KeyframeNode* lastNode() const;
    // A new node of the given type on the last keyframer, or null.
    KeyframeNode* addNode(int32_t type);
    // The header shared by every track: its flag word and key count. The
    // key loops also stop where the chunk has no room for another key.
    struct TrackHeader {
        uint16_t flags = 0;
        int32_t keys = 0;
    };
    TrackHeader readTrackHeader(const char* indent);
    // Reads the spline values that a key's flags announce into tcb (null:
    // read and dropped).
    void readSplineValues(uint16_t flags, TcbParams* tcb);

    // Handlers, one per handled chunk kind.
    void readMainChunk();
    void readFileVersion();
    void readMeshVersion();
    void readColorByte();
    void readColorFloat();
    void readPercent();
    void readOneUnit();
    void readGradientPosition();
    void readShadowBias();
    void readShadowSize();
    void readShadowRange();
    void readRaytraceBias();
    void readLocalAxes();
    void readObjectColor();
    void readPivot();
    void addMaterial();
    void readMaterialName();
    void readRenderType();
    void readTextureFile();
    void readObjectBlock();
    void readTriMesh();
    void readVertices();
    void readFaces();
    void readFaceMaterials();
    void readMappingCoords();
    void readLight();
    void readCamera();
    void addKeyframer();
    void readFrames();
    void readCameraNode();
    void readTargetNode();
    void readOmniNode();
    void readMeshNode();
    void readHierarchyPosition();
    void readNodeHeader();
    void readPositionTrack();
    void readRotationTrack();
    void readScaleTrack();
    void readColorTrack();
    void readRollTrack();

    uint16_t chunkId = 0;
    uint32_t chunkLength = 0;
    std::FILE* input = nullptr;
    DumpWriter dumpFile;
    const char* inputPath = nullptr;
    int inputError = 0; // the system's error number when the scene file would not open
    const char* dumpPath = nullptr;
    uint32_t fileSize = 0;
    Scene* scene = nullptr;
    const char* currentObjectName = nullptr;
    int16_t currentNodeId = 0;
    std::string directory;

    ChunkInput in_;
    // Every name read, kept at a fixed address for the scene's pointers.
    std::deque<std::string> names_;
};
