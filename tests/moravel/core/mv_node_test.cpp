/*
 * Exercises the Node tree: ownership and parent links, lookup, transforms, activation and frame
 * passes, components, the global root and the flattened node list. RecordingNode and
 * RecordingComponent write their hook calls to a journal owned by the test, so the order of a pass
 * can be compared as one list, and an optional counter shows when they are deleted. The fixture
 * turns error reports into exceptions for the length of a test, so a refused call appears as
 * ErroredException and the test can then check that the tree is unchanged. Matrices keep their
 * translation in elements 12 to 14.
 */
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_node.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Core::CollectNodeTree;
using Moravel::Core::Node;
using Moravel::Core::NodeComponentInterface;
using Moravel::Core::NodeIdentifier;
using Moravel::Math::Matrix4;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

// Reports throw inside this fixture, so a test can expect them.
class NodeTest : public ::testing::Test
{
protected:
    void SetUp() override { Moravel::Core::Error::EnableThrowOnError(); }
    void TearDown() override { Moravel::Core::Error::DisableThrowOnError(); }
};

// Appends "<name>.<hook>" to a shared journal for every hook call, and counts its own destruction.
class RecordingNode : public Node
{
public:
    // The journal is kept by reference and the counter by pointer, so both must outlive the node;
    // tests declare them first. A null counter means that destruction is not counted.
    RecordingNode(const std::string& name, std::vector<std::string>& journal, int* destroyed = nullptr)
        : mJournal(journal), mDestroyed(destroyed)
    {
        SetName(name);
    }
    ~RecordingNode() override
    {
        if (nullptr != mDestroyed)
        {
            ++*mDestroyed;
        }
    }

protected:
    void OnActivate() override { mJournal.push_back(GetName() + ".activate"); }
    void OnDeactivate() override { mJournal.push_back(GetName() + ".deactivate"); }
    void OnSimulate() override { mJournal.push_back(GetName() + ".simulate"); }
    void OnUpdate(float deltaTime) override
    {
        // The time is written in whole milliseconds, cut off rather than rounded. 0.25 is exact in
        // binary, so it gives "update 250".
        mJournal.push_back(GetName() + ".update " + std::to_string(static_cast<int>(deltaTime * 1000.0f)));
    }
    void OnRender() override { mJournal.push_back(GetName() + ".render"); }

private:
    std::vector<std::string>& mJournal;
    int* mDestroyed;
};

// Two distinct type identifiers, so that a lookup can be shown to tell component types apart.
const NodeIdentifier kRecorderType(0x1111, 0x2222);
const NodeIdentifier kOtherType(0x3333, 0x4444);

class RecordingComponent : public NodeComponentInterface
{
public:
    // The type goes to the base class, where FindComponent can match it. Leaving it at the default
    // gives several components the same type, which the lookup test relies on.
    RecordingComponent(const std::string& name, std::vector<std::string>& journal, int* destroyed = nullptr,
                       const NodeIdentifier& type = kRecorderType)
        : NodeComponentInterface(type), mName(name), mJournal(journal), mDestroyed(destroyed)
    {
    }
    ~RecordingComponent() override
    {
        if (nullptr != mDestroyed)
        {
            ++*mDestroyed;
        }
    }

    void OnActivate() override { mJournal.push_back(mName + ".activate"); }
    void OnDeactivate() override { mJournal.push_back(mName + ".deactivate"); }
    void OnSimulate() override { mJournal.push_back(mName + ".simulate"); }
    // The time is ignored, so unlike a node's entry this one carries no number.
    void OnUpdate(float) override { mJournal.push_back(mName + ".update"); }
    void OnRender() override { mJournal.push_back(mName + ".render"); }

    const std::string& GetComponentName() const { return mName; }

private:
    std::string mName;
    std::vector<std::string>& mJournal;
    int* mDestroyed;
};

// Sets just the translation and relies on a default-constructed Matrix4 being the identity.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 matrix;
    matrix.m[12] = x;
    matrix.m[13] = y;
    matrix.m[14] = z;
    return matrix;
}

// Fills the diagonal of the upper 3x3 part; the remaining elements keep their identity values.
Matrix4 Scale(float x, float y, float z)
{
    Matrix4 matrix;
    matrix.m[0] = x;
    matrix.m[5] = y;
    matrix.m[10] = z;
    return matrix;
}

// EXPECT rather than ASSERT lets the loop go on after a mismatch, so one failure lists each wrong
// element. The tolerance is absolute, which suits small values; larger ones need a wider one.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual)
{
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(expected.m[index], actual.m[index], 1e-5f) << "element " << index;
    }
}

TEST_F(NodeTest, ZeroIdentifierDrawsDistinctVersionFourIdentifiers)
{
    const Node first;
    // The pair (0, 0) asks for a fresh identifier, just as the default constructor does.
    const Node second(NodeIdentifier(0, 0));
    EXPECT_NE(first.GetIdentifier(), second.GetIdentifier());
    for (const Node* node : {&first, &second})
    {
        const NodeIdentifier& identifier = node->GetIdentifier();
        // In a version 4 UUID the version digit sits in bits 12 to 15 of the first half, so a low
        // part of 0x4A3B masks to 0x4000. The variant is the top two bits of the second half,
        // binary 10, hence 2.
        EXPECT_EQ(0x4000u, identifier.first & 0xF000u);
        EXPECT_EQ(0x2u, identifier.second >> 62);
    }

    const Node given(NodeIdentifier(7, 9));
    EXPECT_EQ(NodeIdentifier(7, 9), given.GetIdentifier());
    EXPECT_EQ("Node", given.GetName());
    EXPECT_TRUE(given.IsActive());
    ExpectMatrixNear(Matrix4(), given.GetWorldTransform());
    ExpectMatrixNear(Matrix4(), given.GetLocalTransform());
}

TEST_F(NodeTest, CreateChildNamesUnnamedChildrenByCount)
{
    Node parent;
    // An unnamed child gets the number of children already present as its suffix, and none when
    // there are none. The named third child counts too, so the fourth becomes "Node3" and there is
    // no "Node2".
    EXPECT_EQ("Node", parent.CreateChild().GetName());
    EXPECT_EQ("Node1", parent.CreateChild().GetName());
    EXPECT_EQ("named", parent.CreateChild(NodeIdentifier(), "named").GetName());
    EXPECT_EQ("Node3", parent.CreateChild().GetName());

    EXPECT_EQ(4u, parent.GetChildCount());
    EXPECT_EQ(&parent, parent.GetChild(2).GetParent());
    EXPECT_EQ("named", parent.GetChild(2).GetName());
}

TEST_F(NodeTest, FindsDirectChildrenBeforeDeeperOnes)
{
    Node root;
    Node& first = root.CreateChild(NodeIdentifier(1, 1), "first");
    // This x is created before the direct one and hangs below the first child, so a plain
    // depth-first search would meet it first. Expecting directX shows that a node's own children
    // are checked before going deeper.
    Node& deepX = first.CreateChild(NodeIdentifier(2, 2), "x");
    Node& directX = root.CreateChild(NodeIdentifier(3, 3), "x");
    Node& onlyDeep = first.CreateChild(NodeIdentifier(4, 4), "deep");

    EXPECT_EQ(&directX, root.FindChildByName("x", true));
    EXPECT_EQ(&directX, root.FindChildByName("x", false));
    EXPECT_EQ(&deepX, first.FindChildByName("x", false));
    EXPECT_EQ(&onlyDeep, root.FindChildByName("deep", true));
    EXPECT_EQ(nullptr, root.FindChildByName("deep", false));
    EXPECT_EQ(nullptr, root.FindChildByName("absent", true));

    EXPECT_EQ(&onlyDeep, root.FindChildById(NodeIdentifier(4, 4), true));
    EXPECT_EQ(nullptr, root.FindChildById(NodeIdentifier(4, 4), false));
    const Node& constRoot = root;
    EXPECT_EQ(&directX, constRoot.FindChildById(NodeIdentifier(3, 3), false));
    EXPECT_EQ(&directX, constRoot.FindChildByName("x", true));

    EXPECT_EQ(1u, root.GetChildIndexByName("x"));
    EXPECT_EQ(0u, root.GetChildIndexById(NodeIdentifier(1, 1)));
    // 0xFFFF is the index for "not found". Index lookups cover direct children alone, so (4, 4),
    // which exists one level further down, gives it as well.
    EXPECT_EQ(0xFFFFu, root.GetChildIndexByName("absent"));
    EXPECT_EQ(0xFFFFu, root.GetChildIndexById(NodeIdentifier(4, 4)));
}

TEST_F(NodeTest, OwnedChildrenDieWithTheParentBorrowedOnesSurvive)
{
    std::vector<std::string> journal;
    int destroyed = 0;
    // Declared outside the block so that it outlives the parent. The counter comes before it,
    // because the node still increments it when it dies at the end of the test.
    RecordingNode borrowed("borrowed", journal, &destroyed);
    {
        Node parent;
        parent.AddChild(std::unique_ptr<Node>(new RecordingNode("owned", journal, &destroyed)));
        // Passing a reference leaves ownership with the caller, while the unique_ptr above hands
        // it over. The result is the child's index, 1 after the owned child at 0.
        EXPECT_EQ(1u, parent.AddChild(borrowed));
        EXPECT_EQ(&parent, borrowed.GetParent());
    }
    // The single deletion is the owned child. The dying parent must also clear the borrowed node's
    // parent pointer, or that node would later try to leave a parent that is gone.
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, borrowed.GetParent());
}

TEST_F(NodeTest, DestroyedChildLeavesItsParent)
{
    Node parent;
    parent.CreateChild(NodeIdentifier(), "before");
    {
        // Sits between two other children and dies at the end of the block, so the parent has to
        // close a gap in the middle and keep the order of the rest.
        Node borrowed;
        borrowed.SetName("borrowed");
        parent.AddChild(borrowed);
        parent.CreateChild(NodeIdentifier(), "after");
        EXPECT_EQ(3u, parent.GetChildCount());
    }
    ASSERT_EQ(2u, parent.GetChildCount());
    EXPECT_EQ("before", parent.GetChild(0).GetName());
    EXPECT_EQ("after", parent.GetChild(1).GetName());

    // An owned child deleted by someone else is not deleted a second time by the parent.
    Node* owned = &parent.CreateChild(NodeIdentifier(), "owned");
    delete owned;
    EXPECT_EQ(2u, parent.GetChildCount());
    EXPECT_EQ(nullptr, parent.FindChildByName("owned", false));
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsRefused)
{
    Node first;
    Node second;
    Node& child = first.CreateChild(NodeIdentifier(), "child");

    EXPECT_THROW(second.AddChild(child), ErroredException);
    EXPECT_EQ(&first, child.GetParent());
    EXPECT_EQ(0u, second.GetChildCount());

    // Added by reference, so the first parent does not own it. That leaves the unique_ptr below as
    // sole owner, and resetting it does not delete the node twice.
    Node* borrowed = new Node();
    first.AddChild(*borrowed);
    std::unique_ptr<Node> stillMine(borrowed);
    EXPECT_THROW(second.AddChild(std::move(stillMine)), ErroredException);
    // Refused: the pointer was not taken, and deleting it here takes it out of its first parent.
    ASSERT_NE(nullptr, stillMine);
    EXPECT_EQ(0u, second.GetChildCount());
    stillMine.reset();
    // What remains is the child created at the start.
    EXPECT_EQ(1u, first.GetChildCount());
}

TEST_F(NodeTest, AddingANodeBelowItselfIsRefused)
{
    Node root;
    Node& grandchild = root.CreateChild().CreateChild();

    // The root has no parent, so the refusal of nodes that already have one does not apply here.
    // The check must look at the node itself and its ancestors, otherwise the tree would close
    // into a cycle and walks through it would not end.
    EXPECT_THROW(root.AddChild(root), ErroredException);
    EXPECT_THROW(grandchild.AddChild(root), ErroredException);
    EXPECT_EQ(nullptr, root.GetParent());
    EXPECT_EQ(0u, grandchild.GetChildCount());
}

TEST_F(NodeTest, RefusalWithoutThrowingReturnsTheInvalidIndex)
{
    // With throwing off, a refused call returns, and its result can be checked. A null unique_ptr
    // is refused in the same way as a node that already has a parent.
    Moravel::Core::Error::DisableThrowOnError();
    Node first;
    Node second;
    Node& child = first.CreateChild();
    EXPECT_EQ(Node::kInvalidChildIndex, second.AddChild(child));
    EXPECT_EQ(Node::kInvalidChildIndex, second.AddChild(std::unique_ptr<Node>()));
    EXPECT_EQ(0u, second.GetChildCount());
}

TEST_F(NodeTest, WorldTransformsFollowTheParents)
{
    Node root;
    Node& child = root.CreateChild();
    Node& grandchild = child.CreateChild();

    root.SetLocalTransform(Translation(10, 0, 0));
    child.SetLocalTransform(Scale(2, 2, 2));
    grandchild.SetLocalTransform(Translation(1, 2, 3));

    // Row-vector order: the local transform applies first, then the parent's world.
    ExpectMatrixNear(Translation(10, 0, 0), root.GetWorldTransform());
    Matrix4 scaledAndMoved = Scale(2, 2, 2);
    scaledAndMoved.m[12] = 10;
    ExpectMatrixNear(scaledAndMoved, child.GetWorldTransform());
    // Traced for the grandchild: its offset (1, 2, 3) is doubled by the child to (2, 4, 6), then
    // moved by 10 along x to (12, 4, 6).
    Matrix4 expectedGrandchild = Scale(2, 2, 2);
    expectedGrandchild.m[12] = 12;
    expectedGrandchild.m[13] = 4;
    expectedGrandchild.m[14] = 6;
    ExpectMatrixNear(expectedGrandchild, grandchild.GetWorldTransform());

    // A change high up reaches every descendant.
    root.SetLocalTransform(Translation(0, 5, 0));
    // The child's doubling still applies, so the offset stays (2, 4, 6) and the new root adds 5 to
    // y: x is 2 and y is 9.
    EXPECT_NEAR(2.0f, grandchild.GetWorldTransform().m[12], 1e-5f);
    EXPECT_NEAR(9.0f, grandchild.GetWorldTransform().m[13], 1e-5f);
}

TEST_F(NodeTest, SetWorldTransformComputesTheLocalOne)
{
    Node root;
    Node& child = root.CreateChild();
    root.SetLocalTransform(Translation(10, 0, 0));

    // The local transform is the wanted world one with the parent's taken out: 13 - 10 = 3 along
    // x, while y stays 4.
    child.SetWorldTransform(Translation(13, 4, 0));
    ExpectMatrixNear(Translation(3, 4, 0), child.GetLocalTransform());
    ExpectMatrixNear(Translation(13, 4, 0), child.GetWorldTransform());

    // Without a parent, world and local are the same.
    Node lone;
    lone.SetWorldTransform(Translation(1, 1, 1));
    ExpectMatrixNear(Translation(1, 1, 1), lone.GetLocalTransform());
}

TEST_F(NodeTest, SetWorldTransformUnderASmallScaledParentLandsWhereAsked)
{
    // A parent scaled to 0.02 has a determinant of 8e-6 and still a good inverse.
    Node root;
    // A singularity check with a cutoff above 8e-6 would treat this parent as having no inverse,
    // and the child would land elsewhere.
    Node& child = root.CreateChild();
    Matrix4 small = Scale(0.02f, 0.02f, 0.02f);
    small.m[12] = 5;
    small.m[13] = 1;
    small.m[14] = -2;
    root.SetLocalTransform(small);

    const Matrix4 given = Translation(13, 4, 0);
    child.SetWorldTransform(given);

    ExpectMatrixNear(given, child.GetWorldTransform());
    const Matrix4& local = child.GetLocalTransform();
    // The inverse scale is 1 / 0.02 = 50. The offsets follow from the distance to the parent: (13
    // - 5) * 50 = 400, (4 - 1) * 50 = 150 and (0 + 2) * 50 = 100.
    const float expected[16] = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, 400, 150, 100, 1};
    for (int index = 0; index < 16; ++index)
    {
        // Near 400 neighbouring floats lie about 3e-5 apart, so the 1e-5 of ExpectMatrixNear would
        // be too strict here.
        EXPECT_NEAR(expected[index], local.m[index], 1e-3f) << "element " << index;
    }
}

TEST_F(NodeTest, SingularParentStandsInForItsInverse)
{
    Node root;
    Node& child = root.CreateChild();
    // The zero scale along y makes the determinant 0.
    const Matrix4 flat = Scale(2, 0, 1);
    root.SetLocalTransform(flat);

    const Matrix4 given = Translation(1, 2, 3);
    child.SetWorldTransform(given);

    // given x flat, since flat has no inverse.
    Matrix4 expectedLocal = flat;
    // The offset (1, 2, 3) goes through the flat matrix: 1 * 2 = 2, 2 * 0 = 0 and 3 * 1 = 3.
    expectedLocal.m[12] = 2;
    expectedLocal.m[13] = 0;
    expectedLocal.m[14] = 3;
    ExpectMatrixNear(expectedLocal, child.GetLocalTransform());
}

TEST_F(NodeTest, AddedChildTakesItsWorldTransformFromTheNewParent)
{
    Node root;
    root.SetLocalTransform(Translation(5, 0, 0));
    Node child;
    // Set while the child has no parent, so adding it must recompute the world transform: (0, 1,
    // 0) moved by (5, 0, 0).
    child.SetLocalTransform(Translation(0, 1, 0));
    root.AddChild(child);
    ExpectMatrixNear(Translation(5, 1, 0), child.GetWorldTransform());
}

TEST_F(NodeTest, ScaleMultipliesUpTheTree)
{
    Node root;
    Node& child = root.CreateChild();
    root.SetLocalTransform(Scale(2, 3, 4));
    Matrix4 rotatedScale;
    // Rows of length 5, 1 and 0.5.
    rotatedScale.m[0] = 3;
    rotatedScale.m[1] = 4;
    rotatedScale.m[5] = 1;
    rotatedScale.m[10] = 0.5f;
    child.SetLocalTransform(rotatedScale);

    const Moravel::Math::Vector3 own = child.GetScale(false);
    EXPECT_NEAR(5.0f, own.x, 1e-5f);
    EXPECT_NEAR(1.0f, own.y, 1e-5f);
    EXPECT_NEAR(0.5f, own.z, 1e-5f);
    // The scales of the nodes are multiplied axis by axis: 5 * 2, 1 * 3 and 0.5 * 4. This is not
    // the row length of the world matrix: the first row there is (6, 12, 0), whose length is about
    // 13.4 and not 10.
    const Moravel::Math::Vector3 total = child.GetScale(true);
    EXPECT_NEAR(10.0f, total.x, 1e-5f);
    EXPECT_NEAR(3.0f, total.y, 1e-5f);
    EXPECT_NEAR(2.0f, total.z, 1e-5f);
}

TEST_F(NodeTest, ActivationPassesVisitComponentsAndTheRightChildren)
{
    std::vector<std::string> journal;
    // The nodes are locals added by reference. They die in reverse order, so each child leaves its
    // parent while that parent still exists.
    RecordingNode root("root", journal);
    RecordingNode awake("awake", journal);
    RecordingNode sleeper("sleeper", journal);
    RecordingNode below("below", journal);
    root.AddChild(awake);
    root.AddChild(sleeper);
    sleeper.AddChild(below);
    root.AddComponent(std::unique_ptr<NodeComponentInterface>(new RecordingComponent("rootPart", journal)));

    sleeper.SetActive(false);
    EXPECT_EQ((std::vector<std::string>{"sleeper.deactivate", "below.deactivate"}), journal);
    EXPECT_FALSE(sleeper.IsActive());
    // Its own flag was not touched: it reads as inactive because of the sleeper above it, and
    // comes back below when the sleeper does.
    EXPECT_FALSE(below.IsActive());
    EXPECT_TRUE(awake.IsActive());

    journal.clear();
    root.SetActive(false);
    // Deactivation reaches every child, whatever its flag.
    EXPECT_EQ((std::vector<std::string>{"root.deactivate", "rootPart.deactivate", "awake.deactivate",
                                        "sleeper.deactivate", "below.deactivate"}),
              journal);

    journal.clear();
    root.SetActive(true);
    // Activation skips the child whose own flag is clear, and what is below it.
    EXPECT_EQ((std::vector<std::string>{"root.activate", "rootPart.activate", "awake.activate"}), journal);
    EXPECT_FALSE(sleeper.IsActive());

    journal.clear();
    // Setting the value the flag already has starts no pass.
    root.SetActive(true);
    EXPECT_TRUE(journal.empty());

    // The root is active by now, so this change takes effect at once and reaches the node below.
    sleeper.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{"sleeper.activate", "below.activate"}), journal);
}

TEST_F(NodeTest, FlagChangesUnderAnInactiveAncestorRunNoPass)
{
    std::vector<std::string> journal;
    RecordingNode root("root", journal);
    RecordingNode child("child", journal);
    root.AddChild(child);
    root.SetActive(false);
    journal.clear();

    child.SetActive(false);
    child.SetActive(true);
    // An odd number of changes leaves the flag clear. No hook shows this, but the activation of
    // the root below does, by passing the child over.
    child.SetActive(false);
    EXPECT_TRUE(journal.empty());

    root.SetActive(true);
    EXPECT_EQ(std::vector<std::string>{"root.activate"}, journal);
    EXPECT_FALSE(child.IsActive());
}

TEST_F(NodeTest, FramePassesRunTheNodeThenItsComponentsRegardlessOfActivity)
{
    std::vector<std::string> journal;
    RecordingNode node("node", journal);
    node.AddComponent(std::unique_ptr<NodeComponentInterface>(new RecordingComponent("a", journal)));
    node.AddComponent(std::unique_ptr<NodeComponentInterface>(new RecordingComponent("b", journal)));
    // Deactivating runs a pass of its own, so the journal is cleared before the frame passes.
    // These do not look at the flag, and an inactive node is still simulated, updated and
    // rendered.
    node.SetActive(false);
    journal.clear();

    node.Simulate();
    node.Update(0.25f);
    node.Render();
    EXPECT_EQ((std::vector<std::string>{"node.simulate", "a.simulate", "b.simulate", "node.update 250",
                                        "a.update", "b.update", "node.render", "a.render", "b.render"}),
              journal);
}

TEST_F(NodeTest, ComponentsAreFoundByTypeAndDeletedByTheNode)
{
    std::vector<std::string> journal;
    int destroyed = 0;
    {
        Node node;
        EXPECT_EQ(nullptr, node.FindComponent<RecordingComponent>(kRecorderType));
        NodeComponentInterface* first = node.AddComponent(
            std::unique_ptr<NodeComponentInterface>(new RecordingComponent("first", journal, &destroyed)));
        node.AddComponent(
            std::unique_ptr<NodeComponentInterface>(new RecordingComponent("second", journal, &destroyed)));
        node.AddComponent(std::unique_ptr<NodeComponentInterface>(
            new RecordingComponent("other", journal, &destroyed, kOtherType)));

        // The identifier selects the component, and the template argument gives the type of the
        // returned pointer, so the two must agree. Of two components with the same type, the one
        // added first is found.
        RecordingComponent* found = node.FindComponent<RecordingComponent>(kRecorderType);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(first, found);
        EXPECT_EQ("first", found->GetComponentName());
        EXPECT_EQ("other", node.FindComponent<RecordingComponent>(kOtherType)->GetComponentName());

        // Deletes all three at once and leaves the node usable, so a further component can be
        // added afterwards.
        node.DestroyComponents();
        EXPECT_EQ(3, destroyed);
        EXPECT_EQ(nullptr, node.FindComponent<RecordingComponent>(kRecorderType));

        node.AddComponent(
            std::unique_ptr<NodeComponentInterface>(new RecordingComponent("last", journal, &destroyed)));
        EXPECT_THROW(node.AddComponent(nullptr), ErroredException);
    }
    // Three from DestroyComponents, plus the last one, deleted together with the node. The refused
    // null adds nothing.
    EXPECT_EQ(4, destroyed);
}

TEST_F(NodeTest, OutOfRangeChildIndexIsReported)
{
    Node node;
    node.CreateChild();
    // With one child the valid index is 0, so 1 is the first value out of range.
    EXPECT_THROW(node.GetChild(1), ErroredException);
}

TEST_F(NodeTest, RootHolderDeletesTheReplacedRoot)
{
    std::vector<std::string> journal;
    int destroyed = 0;
    // The holder is global and takes ownership, so what is set here lasts until it is replaced.
    Moravel::Core::SetRootNode(std::unique_ptr<Node>(new RecordingNode("first", journal, &destroyed)));
    ASSERT_NE(nullptr, Moravel::Core::GetRootNodeHolder());
    EXPECT_EQ("first", Moravel::Core::GetRootNodeConstHolder()->GetName());

    Moravel::Core::SetRootNode(std::unique_ptr<Node>(new RecordingNode("second", journal, &destroyed)));
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ("second", Moravel::Core::GetRootNodeHolder()->GetName());

    // Null deletes the current root and empties the holder. It also keeps the recording node,
    // which refers to this test's journal and counter, from outliving them.
    Moravel::Core::SetRootNode(nullptr);
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(nullptr, Moravel::Core::GetRootNodeHolder());
}

TEST_F(NodeTest, CollectNodeTreeIsDepthFirstPreOrder)
{
    Node root;
    root.SetName("root");
    Node& a = root.CreateChild(NodeIdentifier(), "a");
    a.CreateChild(NodeIdentifier(), "a1");
    // CreateChild returns the new child, so a2x hangs below a2 and not beside it. In the list it
    // must come after a2 and before b.
    a.CreateChild(NodeIdentifier(), "a2").CreateChild(NodeIdentifier(), "a2x");
    root.CreateChild(NodeIdentifier(), "b");

    std::vector<std::string> names;
    for (Node* node : CollectNodeTree(root, true))
    {
        names.push_back(node->GetName());
    }
    EXPECT_EQ((std::vector<std::string>{"root", "a", "a1", "a2", "a2x", "b"}), names);

    // With false the result holds the starting node itself, without its descendants.
    const std::vector<Node*> alone = CollectNodeTree(root, false);
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ(&root, alone.front());
}

} // namespace
