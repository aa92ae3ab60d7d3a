#pragma once

// Helpers for the particle tests: sheet files in a scratch folder, a small square mesh file for them to
// name, and a working folder at the repository's root, where the particle texture
// ("data/textures/smoke_particle.png") is found the way the game finds it. The texture manager loads that
// image again, by the same relative path, on every new graphics context: make the files object before the
// context, and keep tests that load sheets in binaries of their own, away from tests that work elsewhere.

#include "gvn/core/gvn_mesh_data.h"
#include "gvn/core/gvn_mesh_file.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace VantorraTest
{

class ParticleSheetFiles
{
public:
    ParticleSheetFiles() : mPreviousFolder(std::filesystem::current_path())
    {
        std::filesystem::current_path(SourceDirectory());
        using Galvanor::Core::MeshVertex;
        const auto square =
            Galvanor::Core::MeshData::CreateFromVertexData({{-0.5f, -0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                                            {0.5f, -0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                                            {-0.5f, 0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
                                                            {0.5f, 0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 1}},
                                                           {0, 1, 2, 2, 1, 3}, 15, nullptr);
        EXPECT_TRUE(Galvanor::Core::SaveMeshFile(*square, SquareMesh(), Galvanor::Core::kBinaryMeshFormat));
        EXPECT_TRUE(Galvanor::Core::SaveMeshFile(*square, OtherMesh(), Galvanor::Core::kBinaryMeshFormat));
    }
    ~ParticleSheetFiles() { std::filesystem::current_path(mPreviousFolder); }
    ParticleSheetFiles(const ParticleSheetFiles&) = delete;
    ParticleSheetFiles& operator=(const ParticleSheetFiles&) = delete;

    std::string SquareMesh() const { return mFolder.File("square.msh"); }
    std::string OtherMesh() const { return mFolder.File("other.msh"); }

    // Writes the sheet; a rewrite moves the file's time a second past its last one, so a file watcher sees
    // it however quickly it follows.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = mFolder.File(name);
        const bool existed = std::filesystem::exists(path);
        const auto before =
            existed ? std::filesystem::last_write_time(path) : std::filesystem::file_time_type();
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << text;
        }
        if (existed)
        {
            std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
        }
        return path;
    }

    // A sheet of one particle kind and one emitter using it; the members are spliced in as JSON text.
    std::string WriteSimple(const std::string& name, const std::string& particleMembers,
                            const std::string& emitterMembers)
    {
        return Write(name, "{\"particles\": [{\"name\": \"p\", \"mesh\": \"" + SquareMesh() + "\"" +
                               (particleMembers.empty() ? "" : ", " + particleMembers) +
                               "}], \"emitters\": [{\"name\": \"e\", \"particles\": [\"p\"]" +
                               (emitterMembers.empty() ? "" : ", " + emitterMembers) + "}]}");
    }

    // A sheet name no other test of this process has used (sheets are never removed).
    static std::string UniqueSheetName()
    {
        static int count = 0;
        return "test sheet " + std::to_string(++count);
    }

private:
    std::filesystem::path mPreviousFolder;
    ScratchFolder mFolder;
};

} // namespace VantorraTest
