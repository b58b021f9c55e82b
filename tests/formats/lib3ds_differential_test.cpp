// The reader beside lib3ds on the same files: the public sample scenes
// Debian ships with assimp's test models, and the exporter-style fixtures.
// What both read must come to the same counts of meshes, vertices, faces,
// materials, cameras and lights, and the same number of faces left
// without a material.
//
// Like is compared with like: lib3ds keeps a face's material as a name, so
// a face counts as without a material there when its name (empty when no
// list named the face) matches no material of the file; here, when its
// material index names no material of the scene. lib3ds makes meshes,
// lights and cameras only from the editor's objects, as the reader does.
// lib3ds skips every chunk it does not know, whole, so it never sees what an
// unknown container wraps; the reader walks into such a container, and the
// fixtures say what that shows it beyond lib3ds.
#include <gtest/gtest.h>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/exporter_scenes_3ds.h"
#include "support/read_3ds.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
    int meshes = 0;
    int vertices = 0;
    int faces = 0;
    int materials = 0;
    int cameras = 0;
    int lights = 0;
    int facesWithoutMaterial = 0;

    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.meshes << " meshes, " << c.vertices << " vertices, " << c.faces << " faces, " << c.materials
               << " materials, " << c.cameras << " cameras, " << c.lights << " lights, " << c.facesWithoutMaterial
               << " faces without a material";
}

Counts countScene(const Scene& scene)
{
    Counts c;
    c.meshes = scene.getMeshCount();
    for (int m = 0; m < scene.getMeshCount(); ++m) {
        Mesh* mesh = scene.getMesh(m);
        c.vertices += mesh->getVertexCount();
        c.faces += mesh->getFaceCount();
        for (int f = 0; f < mesh->getFaceCount(); ++f) {
            c.facesWithoutMaterial += scene.getMaterial(mesh->getFace(f)->getMaterial()) == nullptr ? 1 : 0;
        }
    }
    c.materials = scene.getMaterialCount();
    c.cameras = scene.getCameraCount();
    c.lights = scene.getLightCount();
    return c;
}

Counts countFile(Lib3dsFile* file)
{
    Counts c;
    for (Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next) {
        ++c.meshes;
        c.vertices += static_cast<int>(mesh->points);
        c.faces += static_cast<int>(mesh->faces);
        for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
            c.facesWithoutMaterial += lib3ds_file_material_by_name(file, mesh->faceL[f].material) == nullptr ? 1 : 0;
        }
    }
    for (Lib3dsMaterial* m = file->materials; m != nullptr; m = m->next) {
        ++c.materials;
    }
    for (Lib3dsCamera* camera = file->cameras; camera != nullptr; camera = camera->next) {
        ++c.cameras;
    }
    for (Lib3dsLight* light = file->lights; light != nullptr; light = light->next) {
        ++c.lights;
    }
    return c;
}

using Lib3dsFilePtr = std::unique_ptr<Lib3dsFile, decltype(&lib3ds_file_free)>;

Lib3dsFilePtr loadWithLib3ds(const std::string& path)
{
    return Lib3dsFilePtr(lib3ds_file_load(path.c_str()), &lib3ds_file_free);
}

// The reader loads every mapping file a scene names; stand in for them with
// one-pixel images under the names lib3ds found.
bool writeStandInMaps(const fs::path& dir, Lib3dsFile* file)
{
    static const Lib3dsTextureMap Lib3dsMaterial::*const maps[] = {
        &Lib3dsMaterial::texture1_map,   &Lib3dsMaterial::texture1_mask,  &Lib3dsMaterial::texture2_map,
        &Lib3dsMaterial::texture2_mask,  &Lib3dsMaterial::opacity_map,    &Lib3dsMaterial::opacity_mask,
        &Lib3dsMaterial::bump_map,       &Lib3dsMaterial::bump_mask,      &Lib3dsMaterial::specular_map,
        &Lib3dsMaterial::specular_mask,  &Lib3dsMaterial::shininess_map,  &Lib3dsMaterial::shininess_mask,
        &Lib3dsMaterial::self_illum_map, &Lib3dsMaterial::self_illum_mask, &Lib3dsMaterial::reflection_map,
        &Lib3dsMaterial::reflection_mask,
    };
    const uint32_t pixel = 0xFF808080;
    for (Lib3dsMaterial* m = file->materials; m != nullptr; m = m->next) {
        for (const auto map : maps) {
            const char* name = (m->*map).name;
            const fs::path path = dir / name;
            if (name[0] == '\0' || fs::exists(path)) {
                continue;
            }
            std::error_code ignored;
            fs::create_directories(path.parent_path(), ignored);
            if (!writePng(path.c_str(), &pixel, 1, 1)) {
                return false;
            }
        }
    }
    return true;
}

bool isSceneFile(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return extension == ".3ds";
}

// Also printed, one line per file, for the record.
void report(const std::string& file, const Counts& ours, const Counts* theirs)
{
    const auto row = [](const Counts& c) {
        char text[96];
        std::snprintf(text, sizeof text, "%3d %6d %6d %3d %3d %3d %6d", c.meshes, c.vertices, c.faces, c.materials,
                      c.cameras, c.lights, c.facesWithoutMaterial);
        return std::string(text);
    };
    std::printf("lib3ds %-50s ours %s | lib3ds %s\n", file.c_str(), row(ours).c_str(),
                theirs != nullptr ? row(*theirs).c_str() : "does not load it");
}

TEST(Lib3dsDifferential, PublicSampleScenesCountAsLib3dsCountsThem)
{
    const fs::path root = "/usr/share/assimp/models";
    ASSERT_TRUE(fs::exists(root)) << "sample scenes come with assimp-testmodels (scripts/install-deps.sh)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && isSceneFile(entry.path())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    int compared = 0;
    for (const fs::path& source : files) {
        const std::string name = fs::relative(source, root).string();
        SCOPED_TRACE(name);
        fixture::TempDir dir;
        const std::string copy = dir.file(source.filename().string());
        fs::copy_file(source, copy);
        const Lib3dsFilePtr theirs = loadWithLib3ds(copy);
        if (!theirs) {
            // Nothing to compare with, and no way to learn its mapping
            // files; the reader's own tests cover such files.
            std::printf("lib3ds %-50s lib3ds does not load it\n", name.c_str());
            continue;
        }
        ASSERT_TRUE(writeStandInMaps(dir.path(), theirs.get()));
        const Counts expected = countFile(theirs.get());
        const Counts ours = countScene(fixture::read3dsFile(dir.path().string(), copy)->scene);
        report(name, ours, &expected);
        EXPECT_EQ(ours, expected);
        ++compared;
    }
    EXPECT_GE(compared, 9);
}

TEST(Lib3dsDifferential, ExporterFixturesCountAsLib3dsCountsThem)
{
    struct Fixture {
        std::string what;
        fixture::Bytes bytes;
        Counts beyondLib3ds; // what unknown containers wrap
    };
    std::vector<Fixture> fixtures = {{"plain exporter scene", fixture::exporterScene(), {}},
                                     {"mesh of 40000 vertices", fixture::bigMeshScene(), {}}};
    for (const fixture::UnknownChunkCase& c : fixture::unknownChunkCases()) {
        Counts wrapped;
        wrapped.meshes = c.meshesHiddenFromLib3ds;
        wrapped.vertices = c.verticesHiddenFromLib3ds;
        wrapped.faces = c.facesHiddenFromLib3ds;
        fixtures.push_back({c.what, c.with, wrapped});
    }
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        fixture::TempDir dir;
        ASSERT_TRUE(fixture::writeExporterTexture(dir.path().string()));
        const std::string path = dir.file("scene.3ds");
        ASSERT_TRUE(fixture::writeBytes(path, f.bytes));
        const Lib3dsFilePtr theirs = loadWithLib3ds(path);
        ASSERT_TRUE(theirs);
        Counts expected = countFile(theirs.get());
        const Counts ours = countScene(fixture::read3dsFile(dir.path().string(), path)->scene);
        report(f.what, ours, &expected);
        expected.meshes += f.beyondLib3ds.meshes;
        expected.vertices += f.beyondLib3ds.vertices;
        expected.faces += f.beyondLib3ds.faces;
        EXPECT_EQ(ours, expected);
    }
}

} // namespace
