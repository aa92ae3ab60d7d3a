#pragma once

// The handle type of loaded sounds: a slot index into the audio manager's sound cache.

#include "moravel/core/mv_resource_cache.h"

namespace mvImplementation
{

// Tag type that keeps sound handles apart from the handles of other caches.
struct AudioHandleSaver
{
};

} // namespace mvImplementation

namespace Moravel
{
namespace Audio
{

using AudioHandle = Moravel::Core::ResourceHandle<mvImplementation::AudioHandleSaver>;

} // namespace Audio
} // namespace Moravel
