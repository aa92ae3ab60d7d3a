#pragma once

// The two catalogues tracks are built from: the track segments (the tiles a track file places end to end)
// and the track objects (the obstacles and hazards placed on them), with the physics of a track object.
// A track file refers to both by index; segment entries 0 and 1 are the start and the finish tile.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Vantorra
{

// The collider shape of a track object, stored as its code; any unknown text is NoShape (code 0).
enum class ColliderShape : Moravel::Core::int32
{
    NoShape = 0,
    Box = 1,
    Sphere = 2,
    Capsule = 3,
    Cylinder = 4,
    Cone = 5,
    Mesh = 6,
};

struct ColliderDefinition
{
    // Box: width, height, depth. Sphere: radius in x. Cylinder and cone: radius in x, height in y.
    Moravel::Math::Vector3 size;
    ColliderShape shape = ColliderShape::NoShape;
    // The collision mesh file of the mesh shape, used as written.
    std::string file;
};

struct PhysicsDefinition
{
    ColliderDefinition collider;
    float mass = 10.0f;
    float friction = 0.2f;
    float dampingLinear = 0.5f;
    float dampingAngular = 0.5f;
};

struct AttachmentPoint
{
    Moravel::Math::Vector3 left;
    Moravel::Math::Vector3 right;
};

struct TrackSegmentDefinition
{
    std::vector<std::string> tags;
    // The visual mesh, under data/track_segments/.
    std::string file;
    // The collision mesh under data/track_segments/, or empty when the visual mesh serves.
    std::string collisionMesh;
    std::vector<AttachmentPoint> attachmentPoints;
    bool canFlip = true;
};

struct TrackObjectDefinition
{
    PhysicsDefinition physics;
    // Chooses the entity class a track file creates for the object.
    std::string type;
    // The visual mesh, under data/track_objects/.
    std::string file;
    // Sound event played when the racecar touches the object; empty for none.
    std::string contactEvent;
    // Centre of mass relative to the mesh origin.
    Moravel::Math::Vector3 offsetCom;
    Moravel::Core::uint64 index = 0;
    // Only zero or not matters.
    Moravel::Core::int32 penalty = 0;
    // Milliseconds the racecar's throttle is cut after a contact.
    Moravel::Core::int32 throttleCut = 0;
};

using SegmentCatalogue = std::vector<TrackSegmentDefinition>;
using ObjectCatalogue = std::vector<TrackObjectDefinition>;

extern const char* const kSegmentCataloguePath;
extern const char* const kObjectCataloguePath;
extern const char* const kSegmentFolder;
extern const char* const kObjectFolder;

// The value read as text and matched exactly, case and blanks included.
ColliderShape ParseColliderShape(const Moravel::Core::DynamicStructure& value);

// Whether a track file can place objects of this type: the empty type (a plain track object) and the types
// of the game's track object classes. An entry of another type is logged as a warning when the catalogue is
// read and placed as a plain track object.
bool IsKnownTrackObjectType(const std::string& type);

// Fills the definition from a "physics" value: true for a missing value (no collider) or a good one, false
// after a report for a malformed one.
bool LoadPhysicsDefinition(PhysicsDefinition& definition, const Moravel::Core::DynamicStructure& physics);

// Replace the catalogue with the entries of a parsed catalogue document; a document without its array
// leaves the catalogue as it was and gives false. The path names the file in messages.
bool ReadSegmentCatalogue(SegmentCatalogue& catalogue, const Moravel::Core::DynamicStructure& document,
                          const std::string& path);
bool ReadObjectCatalogue(ObjectCatalogue& catalogue, const Moravel::Core::DynamicStructure& document,
                         const std::string& path);
// The same from the files; a missing or unparsable file also leaves the catalogue as it was, and its message
// says why (where the file stops being JSON, for one). The segment loader gives the text it logged when it
// kept its entries, and an empty text when it replaced them.
std::string LoadSegmentCatalogue(SegmentCatalogue& catalogue, const std::string& path);
void LoadObjectCatalogue(ObjectCatalogue& catalogue, const std::string& path);

// Why a catalogue file gave no document: it cannot be read, it is not JSON (with where the parser stopped),
// or it holds no catalogue. One sentence.
std::string DescribeUnreadCatalogue(const std::string& path);

// The first entry whose file contains the text, -1 when none does (an empty text matches the first entry).
Moravel::Core::int64 FindObjectDefinitionByFile(const ObjectCatalogue& catalogue, const std::string& text);

} // namespace Vantorra
