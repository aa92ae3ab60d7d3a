/*
 * Checks how network updatables join and leave the set that UpdateNetwork visits, and in which
 * order. Objects register by being constructed and drop out by being destroyed, or either way
 * through an explicit call. Each test object writes to a journal owned by the test, so comparing
 * the journal after a pass shows who was visited, in what order and with which time step. The
 * second half changes the set from inside a running pass.
 */
#include "moravel/network/mv_network_updatable.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using mvImplementation::IsNetworkUpdatableRegistered;
using mvImplementation::NetworkUpdatable;
using mvImplementation::SetNetworkUpdatableRegistered;

class JournalUpdatable : public NetworkUpdatable
{
public:
    JournalUpdatable(const std::string& name, std::vector<std::string>& journal)
        : mName(name), mJournal(journal)
    {
    }

    void Update(float deltaTime) override
    {
        // Scaling to whole hundredths gives stable text: 0.25f is exact in binary and becomes 25.
        mJournal.push_back(mName + " " + std::to_string(static_cast<int>(deltaTime * 100.0f)));
    }

private:
    std::string mName;
    // Held by reference, so the journal must outlive the object.
    std::vector<std::string>& mJournal;
};

TEST(NetworkUpdatable, RegistersForItsLifetimeAndIsVisitedInOrder)
{
    std::vector<std::string> journal;
    {
        JournalUpdatable first("first", journal);
        JournalUpdatable second("second", journal);
        EXPECT_TRUE(IsNetworkUpdatableRegistered(&first));

        Moravel::Network::UpdateNetwork(0.5f);
        EXPECT_EQ((std::vector<std::string>{"first 50", "second 50"}), journal);

        // Leaving and rejoining costs the object its place: it was visited first before, and comes
        // after "second" below.
        SetNetworkUpdatableRegistered(&first, false);
        EXPECT_FALSE(IsNetworkUpdatableRegistered(&first));
        journal.clear();
        Moravel::Network::UpdateNetwork(0.25f);
        EXPECT_EQ((std::vector<std::string>{"second 25"}), journal);

        // Registering twice keeps one entry.
        SetNetworkUpdatableRegistered(&first, true);
        SetNetworkUpdatableRegistered(&first, true);
        journal.clear();
        Moravel::Network::UpdateNetwork(0.0f);
        EXPECT_EQ((std::vector<std::string>{"second 0", "first 0"}), journal);
        journal.clear();
    }
    // Both objects are gone here, so an entry left behind would make this pass call a destroyed
    // object.
    Moravel::Network::UpdateNetwork(0.0f);
    EXPECT_TRUE(journal.empty());
}

// Registers a newcomer and destroys itself inside its own Update.
class OneShotUpdatable : public NetworkUpdatable
{
public:
    OneShotUpdatable(std::vector<std::string>& journal, std::unique_ptr<JournalUpdatable>& late)
        : mJournal(journal), mLate(late)
    {
    }

    void Update(float) override
    {
        mJournal.push_back("once");
        mLate.reset(new JournalUpdatable("late", mJournal));
        // No member may be touched after this, and the object must have come from new.
        delete this;
    }

private:
    std::vector<std::string>& mJournal;
    std::unique_ptr<JournalUpdatable>& mLate;
};

TEST(NetworkUpdatable, NewcomersWaitForTheNextPassAndSelfDestructionIsSafe)
{
    std::vector<std::string> journal;
    // Declared after the journal so that it is destroyed first, while the journal it refers to
    // still exists.
    std::unique_ptr<JournalUpdatable> late;
    // No pointer is kept because the object deletes itself during the first pass; without that
    // pass it would leak.
    new OneShotUpdatable(journal, late);

    Moravel::Network::UpdateNetwork(0.0f);
    EXPECT_EQ((std::vector<std::string>{"once"}), journal);

    journal.clear();
    Moravel::Network::UpdateNetwork(0.0f);
    EXPECT_EQ((std::vector<std::string>{"late 0"}), journal);
}

} // namespace
