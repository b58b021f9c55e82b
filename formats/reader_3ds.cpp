#include "formats/reader_3ds.h"

#include <algorithm>
#include <cerrno>

#include "model/scene.h"
#include "platform/file_error.h"

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint64_t kHeaderSize = 6;

} // namespace

Reader3ds::Reader3ds() = default;

Reader3ds::~Reader3ds() { closeFiles(); }

void Reader3ds::openInput(const char* path)
{
    inputPath = path;
    if (input != nullptr) {
        std::fclose(input);
    }
    input = path != nullptr ? std::fopen(path, "rb") : nullptr;
    inputError = input == nullptr ? errno : 0;
}

void Reader3ds::setDirectory(const char* prefix) { directory = prefix != nullptr ? prefix : ""; }

void Reader3ds::openDump(const char* path, Scene* target)
{
    dumpPath = path;
    scene = target;
    dumpFile.open(path);
}

void Reader3ds::read()
{
    if (input == nullptr || scene == nullptr) {
        if (input == nullptr && inputPath != nullptr) {
            std::fprintf(stderr, "%s; its scene stays empty\n", openFailure(inputPath, inputError).c_str());
        }
        closeFiles();
        return;
    }
    in_.fill(input, kHeaderSize);
    if (readChunkHeader()) {
        if (chunkId == kMainChunk) {
            // Nothing past the Main chunk belongs to the scene.
            in_.fill(input, std::max<uint64_t>(chunkLength, kHeaderSize));
            while (readChunk() && !in_.atEnd() && readChunkHeader()) {
            }
        } else {
            // Not a scene file: its first chunk is named, nothing is read.
            dump("Chunk: 0x%.4X (%s) with length: %i bytes\n", chunkId, chunkName(chunkId),
                 static_cast<int32_t>(chunkLength));
        }
    }
    dump("\nFile pointer: %.8X\n", static_cast<unsigned>(in_.position()));
    dropFacesWithoutVertices();
    closeFiles();
}

bool Reader3ds::readChunkHeader()
{
    in_.clearLimit();
    const bool whole = in_.remaining() >= kHeaderSize;
    chunkId = in_.u16();
    chunkLength = in_.u32();
    if (!whole) {
        return false;
    }
    // A handler reads no further than its chunk's end.
    in_.setLimit(in_.position() - kHeaderSize + chunkLength);
    return true;
}

bool Reader3ds::readChunk()
{
    const ChunkRow* row = findChunk(chunkId);
    dump("Chunk: 0x%.4X (%s) with length: %i bytes\n", chunkId, row != nullptr ? row->name : "Unknown",
         static_cast<int32_t>(chunkLength));
    if (row == nullptr) {
        // Exporters write chunks the table lacks, leaf records among them:
        // read their fields as headers and the walk loses its footing. Only a
        // payload made of whole chunks that fill it exactly is walked.
        const uint64_t end = in_.position() - kHeaderSize + chunkLength;
        if (!in_.holdsOnlyChunks(end)) {
            skipChunk();
        }
    } else {
        switch (row->action) {
        case ChunkAction::Handle:
            (this->*row->handler)();
            break;
        case ChunkAction::Skip:
            skipChunk();
            break;
        case ChunkAction::Descend:
            break;
        }
    }
    // The size is taken as signed: a Main chunk length of 2 GiB or more
    // ends the walk right after that chunk.
    return static_cast<int64_t>(in_.position()) < static_cast<int32_t>(fileSize);
}

void Reader3ds::skip(int64_t count) { in_.skip(count); }

void Reader3ds::skipChunk() { skip(static_cast<int64_t>(chunkLength) - static_cast<int64_t>(kHeaderSize)); }

void Reader3ds::closeFiles()
{
    if (input != nullptr) {
        std::fclose(input);
        input = nullptr;
    }
    dumpFile.close();
    // The caller frees the dump path once the walk is over.
    dumpPath = nullptr;
}

const char* Reader3ds::readName()
{
    names_.emplace_back();
    in_.readString(names_.back());
    dumpText("Name: ");
    dumpText(names_.back().c_str());
    dumpText("\n");
    return names_.back().c_str();
}

void Reader3ds::dumpName()
{
    std::string text;
    in_.readString(text);
    dumpText("Name: ");
    dumpText(text.c_str());
    dumpText("\n");
}

void Reader3ds::dropFacesWithoutVertices()
{
    for (const auto& mesh : scene->meshes) {
        const auto valid = [count = mesh->vertexCount](int32_t i) { return i >= 0 && i < count; };
        const auto begin = mesh->faces.begin();
        const auto end = std::remove_if(begin, begin + mesh->faceCount, [&valid](const Face& f) {
            return !valid(f.a) || !valid(f.b) || !valid(f.c);
        });
        std::fill(end, begin + mesh->faceCount, Face());
        mesh->faceCount = static_cast<int32_t>(end - begin);
    }
}
