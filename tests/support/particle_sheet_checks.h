#pragma once

// Properties every input must keep when it goes through the particle sheet reader, shared by its fuzz
// target and the regression test that replays the committed inputs. The check returns an empty text when
// they hold, else what went wrong. Reports made on the way return to the reader, as they do in the game
// before its error handler is registered, so the reader's paths after a report are run too.
//
// The caller provides a graphics context (particle definitions load the particle texture) and a working
// folder where the meshes and the texture the sheets name are found (the repository's root for the game's
// sheet).

#include "gvn/graphics/gvn_particle_emitter.h"
#include "gvn/graphics/gvn_particle_manager.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VantorraTest
{

// The sheet name the checked files are hot-reloaded under in the program's particle manager.
constexpr const char* kCheckedParticleSheet = "checked particle sheet";

// What a loaded sheet holds fits together: every particle kind and emitter has its mesh, and every emitter
// has at least one particle kind, the first of which gives its mesh.
inline std::string CheckLoadedParticleSheet(const Galvanor::Graphics::ParticleSheet& sheet)
{
    for (const auto& particle : sheet.particles)
    {
        if (!particle.second.mesh.GetMeshHandle().IsValid())
        {
            return "a sheet was read with a particle kind that has no mesh";
        }
    }
    for (const auto& emitter : sheet.emitters)
    {
        const Galvanor::Graphics::EmitterDefinition& definition = emitter.second;
        if (definition.particles.empty())
        {
            return "a sheet was read with an emitter that has no particle kind";
        }
        if (definition.mesh.GetMeshHandle() != definition.particles.front().mesh.GetMeshHandle())
        {
            return "a sheet was read with an emitter whose mesh is not its first particle kind's";
        }
    }
    return std::string();
}

// Writes the sheet file with a modification time past the previous one, so a file watcher sees every
// rewrite however quickly it follows.
inline bool WriteParticleSheet(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    static int sRewrites = 0;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
        {
            return false;
        }
    }
    std::error_code ignored;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++sRewrites), ignored);
    return true;
}

// Starts every emitter of the checked sheet in the program's particle manager and runs them, and the
// particles they spawn, through a few uneven frames; then clears the particles.
inline void RunCheckedEmitters()
{
    using namespace Galvanor::Graphics;
    const ParticleSheet* sheet = theParticleManager.FindSheet(kCheckedParticleSheet);
    if (nullptr == sheet)
    {
        return;
    }
    static const float kFrameTimes[] = {0.016f, 0.1f, 0.001f, 0.25f, 0.016f};
    std::vector<ParticleEmitter> emitters;
    for (const auto& emitter : sheet->emitters)
    {
        emitters.emplace_back(kCheckedParticleSheet, emitter.first);
        emitters.back().StartEmitter();
    }
    for (const float frameTime : kFrameTimes)
    {
        for (ParticleEmitter& emitter : emitters)
        {
            emitter.Update(frameTime);
        }
        theParticleManager.UpdateParticles(frameTime);
    }
    theParticleManager.ClearParticles();
}

// The bytes are written as a sheet file at the path given and read by a particle manager of the check's own:
// a refused sheet is not kept, an accepted one fits together. The file is then hot-reloaded into the
// program's particle manager (loading it there first when it is not yet) and its emitters are run; a sheet
// that loads keeps its emitters through the reload.
inline std::string CheckParticleSheetReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    using namespace Galvanor::Graphics;
    if (!WriteParticleSheet(path, data, size))
    {
        return "the particle sheet could not be written for the test";
    }
    std::vector<std::string> emitterNames;
    bool loaded = false;
    {
        ParticleManager manager;
        loaded = manager.LoadParticleSheet("checked", path);
        const ParticleSheet* sheet = manager.FindSheet("checked");
        if (!loaded)
        {
            if (nullptr != sheet)
            {
                return "a refused sheet was kept";
            }
        }
        else
        {
            if (nullptr == sheet)
            {
                return "an accepted sheet was not kept";
            }
            const std::string broken = CheckLoadedParticleSheet(*sheet);
            if (!broken.empty())
            {
                return broken;
            }
            for (const auto& emitter : sheet->emitters)
            {
                emitterNames.push_back(emitter.first);
            }
        }
    }

    if (nullptr == theParticleManager.FindSheet(kCheckedParticleSheet))
    {
        theParticleManager.LoadParticleSheet(kCheckedParticleSheet, path);
    }
    else
    {
        theParticleManager.ReloadModifiedParticleSheets();
    }
    const ParticleSheet* reloaded = theParticleManager.FindSheet(kCheckedParticleSheet);
    if (loaded)
    {
        if (nullptr == reloaded)
        {
            return "a sheet that loads was not taken by the program's particle manager";
        }
        std::vector<std::string> reloadedNames;
        for (const auto& emitter : reloaded->emitters)
        {
            reloadedNames.push_back(emitter.first);
        }
        if (reloadedNames != emitterNames)
        {
            return "a sheet that loads did not bring its emitters through a hot reload";
        }
    }
    RunCheckedEmitters();
    return std::string();
}

} // namespace VantorraTest
