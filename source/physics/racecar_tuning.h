#pragma once

// The numbers the physics layer builds the car from: chassis size and mass, wheel placement, suspension
// and tyres. Lengths are world units (the car is about 1.4 long), angles radians. One process-wide record
// holds the values the next build uses; the game keeps a longer record of its own that starts with these
// fields and pushes it before it rebuilds the car.

#include <cstddef>

namespace Physics
{

struct RacecarTuning
{
    static const size_t kValueCount = 53;

    // Indices of the fields the build reads. 11 to 24 are carried for the game and not read here.
    enum Field : size_t
    {
        OffsetScale = 0, // scales the fixed offsets of the nose box and the extra wheels
        FrontWheelRadius = 1,
        FrontFrictionSlip = 2,
        RearWheelRadius = 3,
        RearFrictionSlip = 4,
        ChassisMass = 5,
        LinearDamping = 6,
        AngularDamping = 7,
        InertiaHalfExtentX = 8, // 8 to 10: the box whose inertia the chassis gets
        BodyOffsetX = 25,       // 25 to 27: where the body boxes sit
        BodyWidth = 28,
        BodyHeight = 29,
        BodyLength = 30,
        ChassisOffsetX = 31, // 31 to 33: added to every shape and wheel
        FrontRestLength = 34,
        RearRestLength = 35,
        TrackWidth = 36,
        Wheelbase = 37,
        ConnectionHeight = 38,
        LeftRightSplit = 39,
        FrontRearSplit = 40,     // fraction of the wheelbase from the centre to the rear axle
        FrontVehicleTuning = 41, // 41 to 46 and 47 to 52: stiffness, compression, damping,
        RearVehicleTuning = 47,  // travel (cm), friction slip, maximum force, as Bullet orders them
    };

    // The defaults.
    RacecarTuning();

    float& operator[](size_t field) { return values[field]; }
    float operator[](size_t field) const { return values[field]; }

    float values[kValueCount];
};

// The record the next build of the car reads; the defaults until a record is pushed.
const RacecarTuning& GetRacecarTuning();
// Copies the 53 fields of the record (the first part of a longer record) over the process-wide one.
void SetRacecarTuning(const RacecarTuning& tuning);

} // namespace Physics
