#pragma once

// What an object or trigger knows of the physical world that added it: the world is told when one of its
// members is destroyed without having been removed first, so that it never keeps a pointer to it.

namespace Physics
{

class PhysicalObject;
class PhysicalTrigger;

class PhysicalWorldMembershipInterface
{
public:
    virtual ~PhysicalWorldMembershipInterface();

    virtual void ForgetObject(PhysicalObject& object) = 0;
    virtual void ForgetTrigger(PhysicalTrigger& trigger) = 0;
};

} // namespace Physics
