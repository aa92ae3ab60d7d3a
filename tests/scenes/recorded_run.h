#pragma once

// The recorded inputs of a run (tests/fixtures/replays/<stem>.rec) at a racecar's wheel.

#include "corsaline/controllers/recorded_controller.h"
#include "physics/physical_racecar_interface.h"
#include "support/test_paths.h"

#include <memory>
#include <string>

namespace VantorraTest
{

// The recording drives from the car's next step; false, with the car's controller kept, when it did not load.
inline bool DriveRecordedRun(Physics::PhysicalRacecarInterface& car, const std::string& stem)
{
    auto* recorded = new Corsaline::Controllers::RecordedController();
    std::unique_ptr<Corsaline::RacecarControllerInterface> replay(recorded);
    if (!recorded->LoadFromFile(SourceDirectory() + "/tests/fixtures/replays/" + stem + ".rec"))
    {
        return false;
    }
    car.SwapRacecarController(replay);
    return true;
}

} // namespace VantorraTest
