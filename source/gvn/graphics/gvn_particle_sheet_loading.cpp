// Reading particle sheets into the particle manager's tables, emitter lookups and the hot reload of
// changed sheet files.

#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

#include <cstdarg>
#include <vector>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Core::theMeshManager;
using Moravel::Core::DynamicStructure;
using Moravel::Core::LogInternal;

// Temporary name under which a changed file is loaded. No ordinary sheet may use it, since
// LoadParticleSheet refuses a name that is already taken.
const char* const kHotLoadSheetName = "___galvanor_hotload_sheet___";
// In milliseconds; this bound also serves the emitters' spawn_rate.
const uint32 kMaximumLifeTime = 60000;
const uint32 kMaximumFadeTime = 5000;
const float kMaximumLaunchSpread = 180.0f;

// The loader's own reports happen only while this is set; the hot reload clears it for its duration.
bool sReportErrors = true;

// The attribute lets the compiler check the arguments against the format string. It sits on a
// separate declaration because GCC does not accept it in this position on a definition.
void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The reported file and line are those of this function, not of the caller, so each message has to
// name the sheet itself.
void Fail(const char* format, ...)
{
    if (!sReportErrors)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    Moravel::Core::Error::ReportErrorV(__FILE__, __LINE__, format, arguments);
    va_end(arguments);
}

// The mesh references the loader takes while it reads; the definitions hold their own, so these go back
// when the load ends, whichever way it ends.
class MeshReferences
{
public:
    MeshReferences() = default;
    // Runs on every return from the load as well as on an exception, so the readers can simply
    // return false without giving back meshes themselves.
    ~MeshReferences()
    {
        for (const MeshHandle& mesh : mTaken)
        {
            theMeshManager.DestroyMeshReference(mesh);
        }
    }
    // A copy would hold the same handles and give every reference back a second time.
    MeshReferences(const MeshReferences&) = delete;
    MeshReferences& operator=(const MeshReferences&) = delete;

    // A failed load records nothing and hands the invalid handle to the caller, which reports it
    // with the names it knows.
    MeshHandle Load(const std::string& file)
    {
        const MeshHandle mesh = theMeshManager.CreateMeshFromFile(file);
        if (mesh.IsValid())
        {
            mTaken.push_back(mesh);
        }
        return mesh;
    }

private:
    // One entry for each successful load, repeats included: a file loaded twice is listed twice
    // and released twice.
    std::vector<MeshHandle> mTaken;
};

float ReadFloat(const DynamicStructure& entry, const char* key, float fallback)
{
    return entry.GetMember(key).GetFloatWithDefault(fallback, true);
}

// The plain member, then its min_ and max_ forms, each defaulting to the plain value.
void ReadFloatRange(const DynamicStructure& entry, const std::string& key, float fallback, float& minimum,
                    float& maximum)
{
    // With a fallback of 0, "speed": 2 alone gives 2 to 2, "speed": 2 with "max_speed": 5 gives 2
    // to 5, and "max_speed": 5 alone gives 0 to 5.
    const float plain = ReadFloat(entry, key.c_str(), fallback);
    minimum = ReadFloat(entry, ("min_" + key).c_str(), plain);
    maximum = ReadFloat(entry, ("max_" + key).c_str(), plain);
}

// The label is the complete message for a value out of range, so the caller has to build it before
// the value is known to be wrong.
uint32 ReadMilliseconds(const DynamicStructure& value, const std::string& label, uint32 fallback,
                        uint32 upperBound)
{
    // A nil value stands for a member the sheet left out. It takes the fallback and skips the
    // range check, so the fallback itself must already lie within the bound.
    if (value.IsNil())
    {
        return fallback;
    }
    return value.GetIntegerInRange<uint32>(label, 0, upperBound, true);
}

// Works like ReadFloatRange, with 0 as the plain default. The plain value is read first because it
// becomes the fallback of both ends, and having passed through the bounded read it suits
// ReadMilliseconds as a fallback.
void ReadMillisecondRange(const DynamicStructure& entry, const std::string& key, const std::string& suffix,
                          uint32 upperBound, uint32& minimum, uint32& maximum)
{
    // Key and suffix complete the text, for example: mvDataError: "min_life_time" is out of range
    // for particle "puff" on sheet "smoke.json".
    const std::string label = "mvDataError: \"";
    const uint32 plain = ReadMilliseconds(entry.GetMember(key), label + key + "\"" + suffix, 0, upperBound);
    minimum = ReadMilliseconds(entry.GetMember("min_" + key), label + "min_" + key + "\"" + suffix, plain,
                               upperBound);
    maximum = ReadMilliseconds(entry.GetMember("max_" + key), label + "max_" + key + "\"" + suffix, plain,
                               upperBound);
}

// Fills in everything but the mesh, which the definition received when it was constructed. Nothing
// here fails the sheet by a return value: a missing member takes its default, and a bad
// launch_spread is only logged.
void ReadParticleMembers(const DynamicStructure& entry, const std::string& name, const std::string& file,
                         ParticleDefinition& definition)
{
    // Shared by the launch_spread warning and the millisecond labels, hence the leading space: it
    // follows directly after a quoted member name.
    const std::string suffix = " is out of range for particle \"" + name + "\" on sheet \"" + file + "\".";
    ReadFloatRange(entry, "scale", 1.0f, definition.scaleMin, definition.scaleMax);
    ReadFloatRange(entry, "speed", 0.0f, definition.speedMin, definition.speedMax);
    ReadFloatRange(entry, "drag", 0.0f, definition.dragMin, definition.dragMax);
    ReadFloatRange(entry, "acceleration_x", 0.0f, definition.accelerationMin.x, definition.accelerationMax.x);
    ReadFloatRange(entry, "acceleration_y", 0.0f, definition.accelerationMin.y, definition.accelerationMax.y);
    ReadFloatRange(entry, "acceleration_z", 0.0f, definition.accelerationMin.z, definition.accelerationMax.z);
    // Particles follow the global acceleration unless the sheet turns it off.
    definition.globalAcceleration = entry.GetMember("global_acceleration").GetBooleanWithDefault(true, true);
    Moravel::Graphics::ParseColor(definition.color, entry.GetMember("color"), true);

    // The sheet gives one number of degrees, which becomes a range around zero: 30 is stored as
    // -30 to 30, and 180 covers the full turn. A negative number would put the minimum above the
    // maximum, so values outside 0 to 180 are logged and replaced by 0.
    float spread = ReadFloat(entry, "launch_spread", 0.0f);
    if (spread < 0.0f || spread > kMaximumLaunchSpread)
    {
        LogInternal(2, "%s", ("gvnDataWarning: \"launch_spread\"" + suffix).c_str());
        spread = 0.0f;
    }
    definition.launchSpreadMin = -spread;
    definition.launchSpreadMax = spread;

    // Any one of the three forms is enough to avoid the warning. With none of them the load goes
    // on and both ends of the life time become 0.
    if (!entry.HasMember("life_time") && !entry.HasMember("min_life_time") &&
        !entry.HasMember("max_life_time"))
    {
        LogInternal(2,
                    "gvnDataWarning: Particle \"%s\" on sheet \"%s\" does not have a \"life_time\" value.\n",
                    name.c_str(), file.c_str());
    }
    ReadMillisecondRange(entry, "life_time", suffix, kMaximumLifeTime, definition.lifeMin,
                         definition.lifeMax);
    ReadMillisecondRange(entry, "fade_out", suffix, kMaximumFadeTime, definition.fadeOutMin,
                         definition.fadeOutMax);
    ReadMillisecondRange(entry, "fade_in", suffix, kMaximumFadeTime, definition.fadeInMin,
                         definition.fadeInMax);
}

// Fills the table of mesh names that ReadParticles looks in. A sheet without the list succeeds
// with an empty table; one bad entry fails the whole sheet, and meshes loaded up to then are given
// back by the references object.
bool ReadParticleMeshes(const DynamicStructure& list, const std::string& file, MeshReferences& references,
                        std::map<std::string, MeshHandle>& meshes)
{
    if (list.IsNil())
    {
        return true;
    }
    for (auto entry = list.ArrayBegin(); entry != list.ArrayEnd(); ++entry)
    {
        const DynamicStructure& name = entry->GetMember("name");
        const DynamicStructure& source = entry->GetMember("source");
        if (!name.IsString())
        {
            Fail("gvnDataError: Expected particle_mesh to have a member: \"name\". Sheet: \"%s\"",
                 file.c_str());
            return false;
        }
        if (!source.IsString())
        {
            Fail("gvnDataError: Expected particle_mesh to have a member: \"source\". Sheet: \"%s\"",
                 file.c_str());
            return false;
        }
        const std::string sourceFile = source.GetString(false);
        const MeshHandle mesh = references.Load(sourceFile);
        if (!mesh.IsValid())
        {
            Fail("gvnDataError: Expected to load particle_mesh from file \"%s\". Sheet: \"%s\".",
                 sourceFile.c_str(), file.c_str());
            return false;
        }
        // For a repeated name emplace keeps the first mesh; the later one is still loaded, and its
        // reference is held until the load ends.
        meshes.emplace(name.GetString(false), mesh);
    }
    return true;
}

// Adds one definition per entry to the sheet. It stops at the first bad entry and leaves the
// earlier ones in the table, so a caller must discard the sheet on false.
bool ReadParticles(const DynamicStructure& list, const std::string& file, MeshReferences& references,
                   const std::map<std::string, MeshHandle>& meshes, ParticleSheet& sheet)
{
    for (auto entry = list.ArrayBegin(); entry != list.ArrayEnd(); ++entry)
    {
        const DynamicStructure& nameValue = entry->GetMember("name");
        if (!nameValue.IsString())
        {
            Fail("gvnDataError: Expected particle to have a string member: \"name\". Sheet: \"%s\"",
                 file.c_str());
            return false;
        }
        const std::string name = nameValue.GetString(false);
        // A repeated particle name fails the sheet, unlike a repeated mesh name, which is passed
        // over.
        if (sheet.particles.count(name) > 0)
        {
            Fail("gvnError: Expected not to find a particle with name \"%s\" already loaded on the sheet: "
                 "\"%s\".",
                 name.c_str(), file.c_str());
            return false;
        }
        const DynamicStructure& meshValue = entry->GetMember("mesh");
        if (!meshValue.IsString())
        {
            Fail("gvnDataError: Expected particle \"%s\" to have a string or structure member: \"mesh\". "
                 "Sheet: "
                 "\"%s\"",
                 name.c_str(), file.c_str());
            return false;
        }
        const std::string meshName = meshValue.GetString(false);
        // A name from particle_meshes wins over a file: "puff" is looked up there first and is
        // treated as a mesh file only when no such name exists.
        const auto named = meshes.find(meshName);
        const MeshHandle mesh = (meshes.end() != named) ? named->second : references.Load(meshName);
        if (!mesh.IsValid())
        {
            Fail("gvnDataError: Expected to load particle_mesh from file or find mesh named: \"%s\". Sheet: "
                 "\"%s\".",
                 meshName.c_str(), file.c_str());
            return false;
        }
        // Construction also fetches the shared particle texture when there is a graphics context.
        ParticleDefinition definition(mesh);
        ReadParticleMembers(*entry, name, file, definition);
        sheet.particles.emplace(name, definition);
    }
    return true;
}

// The two missing-member warnings do not stop the load: a missing life_time or spawn_rate is read
// as 0.
void ReadEmitterTiming(const DynamicStructure& entry, const std::string& name, const std::string& file,
                       EmitterDefinition& definition)
{
    const std::string suffix = " is out of range for emitter \"" + name + "\" on sheet \"" + file + "\".";
    if (!entry.HasMember("life_time"))
    {
        LogInternal(2,
                    "gvnDataWarning: Emitter \"%s\" on sheet \"%s\" does not have a \"life_time\" value.\n",
                    name.c_str(), file.c_str());
    }
    if (!entry.HasMember("spawn_rate"))
    {
        LogInternal(2,
                    "gvnDataWarning: Emitter \"%s\" on sheet \"%s\" does not have a \"spawn_rate\" value.\n",
                    name.c_str(), file.c_str());
    }
    definition.lifeTime = ReadMilliseconds(entry.GetMember("life_time"),
                                           "mvDataError: \"life_time\"" + suffix, 0, kMaximumLifeTime);
    definition.spawnRate = ReadMilliseconds(entry.GetMember("spawn_rate"),
                                            "mvDataError: \"spawn_rate\"" + suffix, 0, kMaximumLifeTime);
    const DynamicStructure& count = entry.GetMember("spawn_count");
    // When the member is absent, the count that EmitterDefinition starts with stays.
    if (!count.IsNil())
    {
        // The bounds keep the value within a uint8; without them 256 would wrap to 0.
        definition.spawnCount = static_cast<uint8>(
            count.GetIntegerInRange<uint32>("mvDataError: \"spawn_count\"" + suffix, 1, 255, true));
    }
}

// Needs the sheet's particle table to be complete, since each emitter names its particles and an
// unknown name fails the sheet.
bool ReadEmitters(const DynamicStructure& list, const std::string& file, ParticleSheet& sheet)
{
    for (auto entry = list.ArrayBegin(); entry != list.ArrayEnd(); ++entry)
    {
        const DynamicStructure& nameValue = entry->GetMember("name");
        if (!nameValue.IsString())
        {
            Fail("gvnDataError: Expected emitter to have a member: \"name\". Sheet: \"%s\"", file.c_str());
            return false;
        }
        const std::string name = nameValue.GetString(false);
        if (sheet.emitters.count(name) > 0)
        {
            Fail("gvnError: Expected not to find a emitter with name \"%s\" already loaded on the sheet: "
                 "\"%s\".",
                 name.c_str(), file.c_str());
            return false;
        }
        const DynamicStructure& particles = entry->GetMember("particles");
        // An empty array is refused too, so every emitter that loads has at least one particle and
        // a mesh taken from it.
        if (!particles.IsArray() || 0 == particles.GetArraySize())
        {
            Fail("gvnDataError: Expected emitter object \"%s\" to have an array named: particles with at "
                 "least one "
                 "particle. Sheet: \"%s\"",
                 name.c_str(), file.c_str());
            return false;
        }
        EmitterDefinition definition;
        for (auto particle = particles.ArrayBegin(); particle != particles.ArrayEnd(); ++particle)
        {
            const std::string particleName = particle->AsString();
            const auto found = sheet.particles.find(particleName);
            if (sheet.particles.end() == found)
            {
                Fail("gvnDataError: Expected to find definition in particles table for particle named: "
                     "\"%s\" in "
                     "emitter \"%s\". Sheet: \"%s\"",
                     particleName.c_str(), name.c_str(), file.c_str());
                return false;
            }
            // The emitter takes the mesh of its first particle; later ones do not change it, even
            // if their meshes differ.
            if (definition.particles.empty())
            {
                definition.mesh = found->second.mesh;
            }
            definition.particles.push_back(found->second);
        }
        ReadEmitterTiming(*entry, name, file, definition);
        sheet.emitters.emplace(name, definition);
    }
    return true;
}

// Lookups return a reference, so a failed one needs an object that outlives the call. All failures
// share this one, which is made on first use.
const EmitterDefinition& EmptyEmitterDefinition()
{
    static const EmitterDefinition empty;
    return empty;
}

} // namespace

// Touches none of the manager's tables. On false the sheet may be partly filled, which is why
// LoadParticleSheet passes a local one and drops it.
bool ParticleManager::LoadSheetTables(const std::string& file, ParticleSheet& sheet) const
{
    // Has to live to the end of the function, because the three lists below are held by reference.
    const DynamicStructure data = Moravel::Core::LoadJsonFile(file);
    if (!data.IsStructure())
    {
        Fail("gvnDataError: Expected particle sheet data to be a structure of information.  Sheet: %s",
             file.c_str());
        return false;
    }
    const DynamicStructure& meshList = data.GetMember("particle_meshes");
    const DynamicStructure& particleList = data.GetMember("particles");
    const DynamicStructure& emitterList = data.GetMember("emitters");
    if (!meshList.IsNil() && !meshList.IsArray())
    {
        Fail("gvnDataError: Expected particle sheet member particle_meshes to be an array. Sheet: \"%s\"",
             file.c_str());
        return false;
    }
    if (!particleList.IsArray())
    {
        Fail("gvnDataError: Expected particle sheet to have an array named: particles. Sheet: \"%s\"",
             file.c_str());
        return false;
    }
    if (!emitterList.IsArray())
    {
        Fail("gvnDataError: Expected particle sheet to have an array named: emitters. Sheet: \"%s\"",
             file.c_str());
        return false;
    }
    // Declared outside the readers so that meshes from particle_meshes stay referenced until the
    // particles using them have their definitions.
    MeshReferences references;
    std::map<std::string, MeshHandle> meshes;
    // The order matters: particles look up mesh names and emitters look up particles. The first
    // failure skips the rest.
    return ReadParticleMeshes(meshList, file, references, meshes) &&
           ReadParticles(particleList, file, references, meshes, sheet) &&
           ReadEmitters(emitterList, file, sheet);
}

bool ParticleManager::LoadParticleSheet(const std::string& sheetName, const std::string& file)
{
    if (mSheets.count(sheetName) > 0)
    {
        Fail("gvnError: Expected not to find a particle sheet with name \"%s\" already loaded.",
             sheetName.c_str());
        return false;
    }
    ParticleSheet loaded;
    // The file is read into a local sheet before anything is registered, so a failed load leaves
    // neither a sheet entry nor a watched file.
    if (!LoadSheetTables(file, loaded))
    {
        return false;
    }
    RegisterSheetFile(sheetName, file);
    ParticleSheet& sheet = mSheets[sheetName];
    // Swapping hands the finished tables over without copying any definition.
    sheet.particles.swap(loaded.particles);
    sheet.emitters.swap(loaded.emitters);
    return true;
}

// Keeps one sheet name for each file, the first it was loaded under. If a file is loaded as "a"
// and then as "b", both sheets exist, but a later change on disk refreshes only "a".
void ParticleManager::RegisterSheetFile(const std::string& sheetName, const std::string& file)
{
    const auto recorded = mSheetFiles.find(file);
    if (mSheetFiles.end() == recorded)
    {
        mFileWatcher.WatchFile(file);
        mSheetFiles.emplace(file, sheetName);
    }
    else if (recorded->second != sheetName)
    {
        LogInternal(2, "gvnExternalWarning: Using multiple Particle Sheet names for a single file will break "
                       "hot-loading support.\n");
    }
}

// The reference points into the sheet's emitter table. A reload assigns that table anew, so a
// caller must not hold on to the reference across ReloadModifiedParticleSheets.
const EmitterDefinition& ParticleManager::GetEmitterDefinition(const std::string& sheetName,
                                                               const std::string& emitterName) const
{
    const auto sheet = mSheets.find(sheetName);
    if (mSheets.end() == sheet)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "mvExternalError: Could not find particle sheet \"%s\", was it loaded?",
            sheetName.c_str());
        return EmptyEmitterDefinition();
    }
    const auto emitter = sheet->second.emitters.find(emitterName);
    if (sheet->second.emitters.end() == emitter)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "mvExternalError: Could not find emitter \"%s\" on particle sheet \"%s\"",
            emitterName.c_str(), sheetName.c_str());
        return EmptyEmitterDefinition();
    }
    return emitter->second;
}

// Unlike GetEmitterDefinition, a name that is not loaded gives null without a report.
const ParticleSheet* ParticleManager::FindSheet(const std::string& sheetName) const
{
    const auto sheet = mSheets.find(sheetName);
    return (mSheets.end() == sheet) ? nullptr : &sheet->second;
}

// Each changed file is loaded as a complete sheet under the temporary name, and its tables are
// then copied over those of the sheet recorded for that file. A file that fails to load leaves the
// live sheet untouched.
void ParticleManager::ReloadModifiedParticleSheets()
{
    sReportErrors = false;
    for (const std::string& file : mFileWatcher.GetChangedFiles())
    {
        if (!LoadParticleSheet(kHotLoadSheetName, file))
        {
            continue;
        }
        const auto recorded = mSheetFiles.find(file);
        // This reference stays valid through the lookup below, since inserting into a std::map
        // does not move its other elements.
        ParticleSheet& temporary = mSheets[kHotLoadSheetName];
        if (mSheetFiles.end() != recorded)
        {
            ParticleSheet& sheet = mSheets[recorded->second];
            // Assigning inside the existing sheet keeps pointers from FindSheet valid, though not
            // references to single definitions within it.
            sheet.particles = temporary.particles;
            sheet.emitters = temporary.emitters;
        }
        // Without this the next changed file would be refused, because the temporary name would
        // still be taken.
        mSheets.erase(kHotLoadSheetName);
    }
    // A return added inside the loop would skip this and leave the loader's error reports switched
    // off.
    sReportErrors = true;
}

} // namespace Graphics
} // namespace Galvanor
