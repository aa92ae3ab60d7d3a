/*
 * Turns the JSON lists of track segments and track objects into catalogue vectors. The Load
 * functions parse a file and pass the document to the Read functions, which check its outer shape,
 * clear the catalogue and convert the entries in file order. Since the clearing comes after the
 * checks, a rejected document leaves the old entries in place. Segment documents that fail are
 * logged and the game goes on, while object documents that fail raise an error report.
 */
#include "entities/track_catalogues.h"

#include "core/game_utilities.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

#include <algorithm>

namespace Vantorra
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::Error::ReportError;

const char* const kSegmentCataloguePath = "data/track_segments/track_segments_list.json";
const char* const kObjectCataloguePath = "data/track_objects/track_objects_list.json";
const char* const kSegmentFolder = "data/track_segments/";
const char* const kObjectFolder = "data/track_objects/";

namespace
{

// Upper limit for both the penalty and the throttle cut.
const Moravel::Core::uint32 kLargestPenalty = 10000;

// Catalogues are small; a larger file is not one.
const size_t kLargestCatalogueFile = 16u * 1024u * 1024u;

// Problems the catalogue loading goes on from: log entries, never reports, which would end the game.
void LogCatalogueProblem(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry("Gameplay", 1);
    entry << text;
}

// Shared by ReadSegmentCatalogue and LoadSegmentCatalogue, so both begin with the same words for
// the same failure.
std::string SegmentFileNotLoaded(const std::string& path)
{
    return "Failed to load segments from file \"" + path + "\".";
}

// ReadSegmentCatalogue logs this text and LoadSegmentCatalogue builds it again for its caller, so
// the two stay equal.
std::string NoSegmentArray(const std::string& path)
{
    return "Expected to find an array named \"track_segments\" in the file: \"" + path + "\".";
}

// Accepts two forms: an "attachment_points" array with any number of left and right pairs, or four
// separate corner members that make exactly two points. The array wins when both are present.
void ReadAttachmentPoints(TrackSegmentDefinition& segment, const DynamicStructure& element)
{
    const DynamicStructure& points = element.GetMember("attachment_points");
    if (points.IsArray())
    {
        for (const DynamicStructure& point : points.GetArray())
        {
            segment.attachmentPoints.push_back(
                AttachmentPoint{LoadVector3(point.GetMember("left")), LoadVector3(point.GetMember("right"))});
        }
        // Checked after the loop, so the points that were read stay in the segment. An array of
        // one point is reported, an array of two passes.
        if (points.Size() < 2)
        {
            ReportError(__FILE__, __LINE__, "Did not contain at least 2 attachment points.");
        }
        return;
    }
    const Moravel::Math::Vector3 startLeft = LoadVector3(element.GetMember("start_left"));
    const Moravel::Math::Vector3 startRight = LoadVector3(element.GetMember("start_right"));
    const Moravel::Math::Vector3 finalLeft = LoadVector3(element.GetMember("final_left"));
    const Moravel::Math::Vector3 finalRight = LoadVector3(element.GetMember("final_right"));
    // The start goes in before the final point, so the order along the segment is the same as in a
    // two-point array.
    segment.attachmentPoints.push_back(AttachmentPoint{startLeft, startRight});
    segment.attachmentPoints.push_back(AttachmentPoint{finalLeft, finalRight});
}

TrackSegmentDefinition ReadSegment(const DynamicStructure& element)
{
    TrackSegmentDefinition segment;
    // The catalogue names files relative to its folder: "curve.msh" becomes
    // "data/track_segments/curve.msh".
    segment.file = kSegmentFolder + element.GetMember("file").GetString(true);
    const DynamicStructure& collision = element.GetMember("collision_mesh");
    // Without a text here collisionMesh stays empty, which stands for using the visual mesh.
    // Adding the folder regardless would make it look like a file.
    if (collision.IsString())
    {
        segment.collisionMesh = kSegmentFolder + collision.GetString(true);
    }
    segment.canFlip = element.GetMember("can_flip").GetBooleanWithDefault(true, true);
    LoadStringArray(segment.tags, element.GetMember("tags"));
    ReadAttachmentPoints(segment, element);
    return segment;
}

// Reported when outside 0 to 10000 and kept as read.
Moravel::Core::int32 ReadLimitedInteger(const DynamicStructure& value, const char* name)
{
    // A missing value gives 0. Values within the limit fit a signed 32-bit integer, so the cast
    // leaves them unchanged.
    return static_cast<Moravel::Core::int32>(
        value.GetIntegerInRangeWithDefault<Moravel::Core::uint32>(name, 0, 0, kLargestPenalty, true));
}

TrackObjectDefinition ReadObject(const DynamicStructure& element, const std::string& path)
{
    TrackObjectDefinition object;
    // This zero offset stands when "offset_com" is not an array.
    object.offsetCom = Moravel::Math::Vector3(0.0f, 0.0f, 0.0f);
    object.file = kObjectFolder + element.GetMember("file").GetString(true);
    object.type = element.GetMember("type").GetStringWithDefault("", true);
    object.contactEvent = element.GetMember("contact_event").GetStringWithDefault("", true);
    object.penalty = ReadLimitedInteger(element.GetMember("penalty"), "penalty out-of-range");
    object.throttleCut = ReadLimitedInteger(element.GetMember("throttle_cut"), "throttle_cut out-of-range");
    const DynamicStructure& offset = element.GetMember("offset_com");
    if (offset.IsArray())
    {
        object.offsetCom = LoadVector3(offset);
    }
    // LoadPhysicsDefinition has already reported the cause; this second report adds which object
    // and file it belongs to. The object is still returned, without a collider shape, so the
    // entries after it keep their indices.
    if (!LoadPhysicsDefinition(object.physics, element.GetMember("physics")))
    {
        ReportError(__FILE__, __LINE__, "Expected to load physics definition for object \"%s\" in the file: \"%s\".",
                    object.file.c_str(), path.c_str());
    }
    return object;
}

} // namespace

bool IsKnownTrackObjectType(const std::string& type)
{
    // The types the racetrack's object factories build, and the plain object's empty type.
    static const char* const kTypes[] = {"",
                                         "exploding_barrel",
                                         "stick_of_tnt",
                                         "nuclear_bomb",
                                         "cannon",
                                         "rocket_base",
                                         "proximity_mine",
                                         "oil_spill",
                                         "spike_strip",
                                         "timed_spike_strip",
                                         "domino",
                                         "blocker",
                                         "plank_barrier_single",
                                         "plank_barrier_double",
                                         "tire_stack_triple"};
    for (const char* known : kTypes)
    {
        // The whole text must match, including case: "cannon" is known, "Cannon" is not. A type
        // missing from the list is logged by ReadObjectCatalogue on each load.
        if (type == known)
        {
            return true;
        }
    }
    return false;
}

ColliderShape ParseColliderShape(const DynamicStructure& value)
{
    static const struct
    {
        const char* text;
        ColliderShape shape;
    } kShapes[] = {{"box", ColliderShape::Box},           {"sphere", ColliderShape::Sphere},
                   {"capsule", ColliderShape::Capsule},   {"cylinder", ColliderShape::Cylinder},
                   {"cone", ColliderShape::Cone},         {"mesh", ColliderShape::Mesh}};
    // Only texts name shapes: a number converted to text could never match anyway.
    const std::string text = value.GetString(true);
    for (const auto& shape : kShapes)
    {
        if (text == shape.text)
        {
            return shape.shape;
        }
    }
    // Reached by an empty text and by near misses such as "Box" with a capital letter.
    return ColliderShape::NoShape;
}

bool LoadPhysicsDefinition(PhysicsDefinition& definition, const DynamicStructure& physics)
{
    // Reset first, so each early return below leaves the object without a collider shape.
    definition.collider.shape = ColliderShape::NoShape;
    if (physics.IsNil())
    {
        return true;
    }
    if (!physics.IsStructure())
    {
        ReportError(__FILE__, __LINE__, "Expected physicsData to be a structure container.");
        return false;
    }
    // These defaults equal the initial values in PhysicsDefinition, so an object with an empty
    // "physics" member and one without it get the same mass, friction and damping. Change them
    // together.
    definition.mass = physics.GetMember("mass").GetFloatWithDefault(10.0f, true);
    definition.friction = physics.GetMember("friction").GetFloatWithDefault(0.2f, true);
    definition.dampingLinear = physics.GetMember("damping_linear").GetFloatWithDefault(0.5f, true);
    definition.dampingAngular = physics.GetMember("damping_angular").GetFloatWithDefault(0.5f, true);
    const DynamicStructure& colliders = physics.GetMember("colliders");
    // Once "physics" is a structure, "colliders" must be an array, though it may be empty: that
    // gives no collider and still counts as success.
    if (!colliders.IsArray())
    {
        ReportError(__FILE__, __LINE__, "Expected colliderDataArray to be an array of structures.");
        return false;
    }
    // Starts at 1 to give one report for each collider too many: three colliders give two reports,
    // and the first one is still used below.
    for (size_t index = 1; index < colliders.Size(); ++index)
    {
        ReportError(__FILE__, __LINE__, "Presently TrackObjects support a SINGLE collider.");
    }
    if (colliders.Size() > 0)
    {
        const DynamicStructure& collider = colliders.GetArrayValue(0);
        // An unknown shape text gives NoShape here and does not make the load fail.
        definition.collider.shape = ParseColliderShape(collider.GetMember("shape"));
        definition.collider.size = LoadVector3(collider.GetMember("size"));
        definition.collider.file = collider.GetMember("file").GetStringWithDefault("", true);
    }
    return true;
}

bool ReadSegmentCatalogue(SegmentCatalogue& catalogue, const DynamicStructure& document, const std::string& path)
{
    // LoadSegmentCatalogue catches a nil document itself to add the reason, so this check serves
    // callers that pass a document directly.
    if (document.IsNil())
    {
        LogCatalogueProblem(SegmentFileNotLoaded(path));
        return false;
    }
    const DynamicStructure& segments = document.GetMember("track_segments");
    if (!segments.IsArray())
    {
        LogCatalogueProblem(NoSegmentArray(path));
        return false;
    }
    // Cleared only now that the array is known to exist; clearing earlier would lose the old
    // entries on a bad document.
    catalogue.clear();
    for (const DynamicStructure& element : segments.GetArray())
    {
        catalogue.push_back(ReadSegment(element));
    }
    return true;
}

bool ReadObjectCatalogue(ObjectCatalogue& catalogue, const DynamicStructure& document, const std::string& path)
{
    if (document.IsNil())
    {
        ReportError(__FILE__, __LINE__, "Failed to load track objects from file: \"%s\".", path.c_str());
        return false;
    }
    const DynamicStructure& objects = document.GetMember("track_objects");
    if (!objects.IsArray())
    {
        ReportError(__FILE__, __LINE__, "Expected to find an array named \"track_objects\" in the file: \"%s\"",
                    path.c_str());
        return false;
    }
    catalogue.clear();
    for (const DynamicStructure& element : objects.GetArray())
    {
        TrackObjectDefinition object = ReadObject(element, path);
        // Taken before the push, so it equals the position the entry is about to get: 0 for the
        // first. Track files refer to objects by this number.
        object.index = catalogue.size();
        // The number in the warning counts from 0 like the index. The entry is kept, because
        // dropping it would shift the index of every later entry.
        if (!IsKnownTrackObjectType(object.type))
        {
            LogCatalogueProblem("DataWarning: The track object entry " + std::to_string(catalogue.size()) +
                                " of \"" + path + "\" has the unknown type \"" + object.type +
                                "\"; it is placed as a plain track object.");
        }
        // The move comes last, since the warning above still reads the object's type.
        catalogue.push_back(std::move(object));
    }
    return true;
}

// Called after a load gave a nil document, which does not tell why. It reads the file again as
// plain bytes and tries the causes in turn: unreadable, not JSON, and otherwise no catalogue in
// it.
std::string DescribeUnreadCatalogue(const std::string& path)
{
    std::vector<Moravel::Core::uint8> bytes;
    if (!Moravel::Core::ReadBinaryFileContentsUpTo(path, kLargestCatalogueFile, bytes))
    {
        return "It cannot be read.";
    }
    // The text ends at a zero byte, as the JSON reader reads it.
    const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    // An empty error means that the text parsed although the loaded document was nil, so the fault
    // lies in the content and not in the syntax.
    const std::string error = Moravel::Core::DescribeJsonError(text);
    return error.empty() ? "It holds no catalogue." : "It is not JSON: " + error + ".";
}

std::string LoadSegmentCatalogue(SegmentCatalogue& catalogue, const std::string& path)
{
    const DynamicStructure document = Moravel::Core::LoadJsonFile(path);
    if (document.IsNil())
    {
        // One text is both logged and returned, so what the caller shows agrees with the log.
        const std::string problem = SegmentFileNotLoaded(path) + " " + DescribeUnreadCatalogue(path);
        LogCatalogueProblem(problem);
        return problem;
    }
    // The nil case has returned above, so false can only mean that the array is missing and
    // NoSegmentArray is the right reason.
    return ReadSegmentCatalogue(catalogue, document, path) ? std::string() : NoSegmentArray(path);
}

void LoadObjectCatalogue(ObjectCatalogue& catalogue, const std::string& path)
{
    const DynamicStructure document = Moravel::Core::LoadJsonFile(path);
    if (document.IsNil())
    {
        ReportError(__FILE__, __LINE__, "Failed to load track objects from file: \"%s\". %s", path.c_str(),
                    DescribeUnreadCatalogue(path).c_str());
        return;
    }
    // The result can be dropped, because ReadObjectCatalogue has already reported a failure.
    ReadObjectCatalogue(catalogue, document, path);
}

Moravel::Core::int64 FindObjectDefinitionByFile(const ObjectCatalogue& catalogue, const std::string& text)
{
    for (size_t index = 0; index < catalogue.size(); ++index)
    {
        // Searches the stored path with its folder, so "mine" finds
        // "data/track_objects/proximity_mine.msh", while "track_objects" matches any entry that
        // has the folder in front. The lowest index wins.
        if (std::string::npos != catalogue[index].file.find(text))
        {
            return static_cast<Moravel::Core::int64>(index);
        }
    }
    return -1;
}

} // namespace Vantorra
