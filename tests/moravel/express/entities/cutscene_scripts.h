#pragma once

// Writing cutscene scripts into a scratch folder and building cutscenes from them, for the tests of
// the cutscene entity.

#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "support/log_capture.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VantorraTest
{

class CutsceneScripts
{
public:
    // Writes the text as the script file of that name and gives its path.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = mFolder.File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    std::unique_ptr<MoravelExpress::Entities::Unstable::CutsceneEntity>
    Load(const std::string& text, const std::vector<std::string>& parameters = {})
    {
        return std::make_unique<MoravelExpress::Entities::Unstable::CutsceneEntity>(
            Write("script" + std::to_string(mCount++) + ".json", text), parameters);
    }

    std::string Path(const std::string& name) const { return mFolder.File(name); }

private:
    ScratchFolder mFolder;
    int mCount = 0;
};

} // namespace VantorraTest
