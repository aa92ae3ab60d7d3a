/*
 * Keeps log channel levels in a JSON file whose "channels" array holds entries with "name" and
 * "level". Loading passes each complete entry to the DebugLogger; saving writes the logger's
 * current levels in the same form, so that a saved file can be loaded again. The DebugLogger's own
 * load and save methods only forward to these functions.
 */
#include "moravel/core/mv_log_channel_settings.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

namespace Moravel
{
namespace Core
{

const char* const kLogChannelSettingsFile = "debug_log.settings";

void LoadLogChannelSettings()
{
    // A missing file is the usual case and not worth a report.
    if (!DoesJsonFileExist(kLogChannelSettingsFile))
    {
        return;
    }
    const DynamicStructure settings = LoadJsonFile(kLogChannelSettingsFile);
    // May refer into settings, which therefore has to outlive the loop.
    const DynamicStructure& channels = settings.GetMember("channels");
    for (auto channel = channels.ArrayBegin(); channel != channels.ArrayEnd(); ++channel)
    {
        // An entry without both members would otherwise silence the unnamed channel.
        if (channel->GetMember("name").IsNil() || channel->GetMember("level").IsNil())
        {
            continue;
        }
        const String name = channel->GetMember("name").GetString(true);
        const int64 level = channel->GetMember("level").GetInteger(true);
        if (level < 0 || level > 5)
        {
            Error::ReportError(__FILE__, __LINE__, "%s (Expected: %d <= _value(%d)_ <= %d", "Level out of range", 0,
                               static_cast<int>(level), 5);
        }
        DebugLogger::Get().SetChannelLevel(name, static_cast<int>(level));
    }
}

bool SaveLogChannelSettings(const LogChannelLevels& channels)
{
    DynamicStructure list = DynamicStructure::EmptyArray();
    for (const auto& channel : channels)
    {
        list.PushValue(DynamicStructure{{"name", channel.first}, {"level", channel.second}});
    }
    // The true also becomes the layout that later WriteJson calls follow.
    return SaveJsonFile(kLogChannelSettingsFile, DynamicStructure{{"channels", list}}, true);
}

void DebugLogger::LoadSettings()
{
    LoadLogChannelSettings();
}

void DebugLogger::SaveSettings()
{
    // The result can be dropped here because SaveJsonFile has already reported a failure.
    SaveLogChannelSettings(GetChannelLevels());
}

} // namespace Core
} // namespace Moravel
