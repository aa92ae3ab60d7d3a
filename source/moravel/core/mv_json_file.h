#pragma once

// JSON text in and out of DynamicStructure values, and the path helpers loaders use to find
// files that sit next to a JSON file. Reading is one pass over nlohmann-json's event (SAX) parser
// (mv_json_reader.cpp); writing is our own fixed layout (DynamicStructure::WriteJson and
// ToJsonString).

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Core
{

// Deepest nesting of arrays and structures a document may have; deeper documents read as Nil.
constexpr int kMaxJsonNestingDepth = 512;

DynamicStructure LoadJsonFile(const String& path);
DynamicStructure ParseJson(const String& text);
// Whether the text is one well-formed JSON document. ParseJson cannot say: an empty object, an empty array
// and null all read as Nil, like text that does not parse.
bool IsWellFormedJson(const String& text);
// Why the text is not one well-formed JSON document, in the parser's words with where it stopped (line and
// column), bytes that are not printable ASCII shown as "?"; empty when it is well-formed.
String DescribeJsonError(const String& text);
// Replaces the file only once the whole document is safely on disk; false when anything failed.
bool SaveJsonFile(const String& path, const DynamicStructure& data, bool pretty);

String EscapeJsonString(const String& text);

String DirectoryOfPath(const String& path);
bool DoesJsonFileExist(const String& path);
String ResolveJsonPath(const String& basePath, const String& name);

} // namespace Core
} // namespace Moravel
