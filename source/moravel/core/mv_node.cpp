/*
 * Builds and runs a tree of nodes: it links and unlinks children, keeps world matrices in step
 * with local ones, and passes activation and per-frame calls to a node and its components. Adding
 * a child goes through CanAdopt, which keeps cycles out, and then Attach, which sets the parent
 * link and recomputes world matrices downwards. A child sits in mChildren, and also in
 * mOwnedChildren when the parent must delete it, so removal has to clear both lists. Activation
 * passes descend the tree themselves, while Simulate, Update and Render stop at one node;
 * CollectNodeTree lists the nodes below for a caller that wants them all.
 */
#include "moravel/core/mv_node.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{

// A tree still held here at exit is destroyed with the other static objects, so its node and
// component destructors then run after main has returned.
std::unique_ptr<Moravel::Core::Node> theRootNode;

// The length drops the sign, so a mirrored axis reads as positive: a row (0, -3, 4) gives 5.
float RowLength(const Moravel::Math::Matrix4& matrix, int row)
{
    const float x = matrix(row, 0);
    const float y = matrix(row, 1);
    const float z = matrix(row, 2);
    return std::sqrt(x * x + y * y + z * z);
}

// The product goes to a temporary first, so result may be the same matrix as left or right.
void Multiply(Moravel::Math::Matrix4& result, const Moravel::Math::Matrix4& left,
              const Moravel::Math::Matrix4& right)
{
    Moravel::Math::Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &left, &right);
    result = product;
}

} // namespace

Moravel::Core::NodeIdentifier Moravel::Core::GenerateNodeIdentifier()
{
    thread_local std::random_device device("default");
    thread_local std::uniform_int_distribution<uint64> distribution(0, std::numeric_limits<uint64>::max());

    NodeIdentifier identifier(distribution(device), distribution(device));
    // Bits 12 to 15 of the first word become the version digit 4, so a word ending in ABCD ends in
    // 4BCD. The next line sets the top two bits of the second word to binary 10, the variant. With
    // these bits fixed, a generated identifier can never equal the all-zero "none".
    identifier.first = (identifier.first & ~uint64(0xF000)) | uint64(0x4000);
    identifier.second = (identifier.second & uint64(0x3FFFFFFFFFFFFFFF)) | uint64(0x8000000000000000);
    return identifier;
}

Moravel::Core::NodeComponentInterface::~NodeComponentInterface() {}

Moravel::Core::Node::Node(const NodeIdentifier& identifier)
    : mIdentifier(identifier.IsNone() ? GenerateNodeIdentifier() : identifier), mName("Node"),
      mParent(nullptr), mIsActive(true)
{
}

// Unlinks upwards first, then downwards, and deletes the components last, so they outlive the
// owned children. Borrowed children survive as nodes without a parent.
Moravel::Core::Node::~Node()
{
    if (nullptr != mParent)
    {
        mParent->Detach(*this);
    }

    // With the parent link cleared, the destructor of an owned child skips Detach and does not
    // reach back into this half-destroyed node.
    for (Node* child : mChildren)
    {
        child->mParent = nullptr;
    }
    mChildren.clear();

    std::vector<Node*> ownedChildren;
    ownedChildren.swap(mOwnedChildren);
    for (Node* child : ownedChildren)
    {
        delete child;
    }
    DestroyComponents();
}

// Checks run in this order because the later ones dereference child. The reported reasons tell the
// three refusals apart; nothing is changed in any of them.
bool Moravel::Core::Node::CanAdopt(const Node* child) const
{
    if (nullptr == child)
    {
        Error::ReportError(__FILE__, __LINE__, "mvExternalError: Expected a valid child node.");
        return false;
    }
    if (nullptr != child->mParent)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected childNode not to have a parent yet, this case is unhandled.");
        return false;
    }
    // The walk starts at this node, so adding a node to itself is refused too. A cycle would make
    // the upward loop in IsActive and the downward recursions endless.
    for (const Node* ancestor = this; nullptr != ancestor; ancestor = ancestor->mParent)
    {
        if (ancestor == child)
        {
            Error::ReportError(
                __FILE__, __LINE__,
                "mvExternalError: Expected childNode not to be this node or one of its ancestors.");
            return false;
        }
    }
    return true;
}

// Expects CanAdopt to have passed. The parent link must be set before the refresh, which
// multiplies by the parent's world matrix. The returned index is the last position: the third
// child gets 2.
Moravel::Core::Node::ChildIndex Moravel::Core::Node::Attach(Node& child)
{
    child.mParent = this;
    mChildren.push_back(&child);
    child.RefreshWorldTransform();
    return RangedCast<uint16>(mChildren.size() - 1);
}

// Also takes the child off the owned list, so the parent will not delete it later; for a borrowed
// child that second removal finds nothing. Later siblings move down by one, so indices held by
// callers go stale.
void Moravel::Core::Node::Detach(Node& child)
{
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), &child), mChildren.end());
    mOwnedChildren.erase(std::remove(mOwnedChildren.begin(), mOwnedChildren.end(), &child),
                         mOwnedChildren.end());
    child.mParent = nullptr;
}

Moravel::Core::Node::ChildIndex Moravel::Core::Node::AddChild(std::unique_ptr<Node>&& child)
{
    if (!CanAdopt(child.get()))
    {
        return kInvalidChildIndex;
    }
    // Recorded while the unique_ptr still owns the child, so a failed allocation here does not
    // leak it; release() follows once the entry exists.
    mOwnedChildren.push_back(child.get());
    return Attach(*child.release());
}

Moravel::Core::Node::ChildIndex Moravel::Core::Node::AddChild(Node& child)
{
    if (!CanAdopt(&child))
    {
        return kInvalidChildIndex;
    }
    return Attach(child);
}

Moravel::Core::Node& Moravel::Core::Node::CreateChild(const NodeIdentifier& identifier,
                                                      const std::string& name)
{
    std::unique_ptr<Node> child(new Node(identifier));
    if (name.empty())
    {
        // With two children present the new one is "Node2". The count drops when a child leaves,
        // so generated names can repeat and are no unique key.
        child->mName = mChildren.empty() ? std::string("Node") : "Node" + std::to_string(mChildren.size());
    }
    else
    {
        child->mName = name;
    }

    // The reference is taken before the move empties the pointer. The result of AddChild can be
    // ignored, since a fresh node is not null, has no parent and cannot be an ancestor.
    Node& created = *child;
    AddChild(std::move(child));
    return created;
}

// The returned pointer is borrowed and lasts until DestroyComponents or the node's destructor. No
// activation hook runs here, even on an active node.
Moravel::Core::NodeComponentInterface*
Moravel::Core::Node::AddComponent(std::unique_ptr<NodeComponentInterface>&& component)
{
    if (nullptr == component)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected AddComponent() to be called only with valid components.");
        return nullptr;
    }
    mComponents.push_back(component.release());
    return mComponents.back();
}

void Moravel::Core::Node::DestroyComponents()
{
    std::vector<NodeComponentInterface*> components;
    // The list is emptied before the first delete, so a component destructor that looks at its
    // node finds no half-deleted siblings.
    components.swap(mComponents);
    for (NodeComponentInterface* component : components)
    {
        delete component;
    }
}

Moravel::Core::Node& Moravel::Core::Node::GetChild(ChildIndex index)
{
    return const_cast<Node&>(static_cast<const Node*>(this)->GetChild(index));
}

const Moravel::Core::Node& Moravel::Core::Node::GetChild(ChildIndex index) const
{
    if (index >= mChildren.size())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected child index %u to be less than the child count %u.",
                           static_cast<unsigned>(index), static_cast<unsigned>(mChildren.size()));
        // Nothing sound to hand out; the node itself keeps the caller away from freed memory.
        return *this;
    }
    return *mChildren[index];
}

Moravel::Core::Node::ChildIndex Moravel::Core::Node::GetChildCount() const
{
    return RangedCast<uint16>(mChildren.size());
}

// Tests all direct children before descending, then searches one child's whole subtree before the
// next. A match three levels down under the first child therefore wins over one two levels down
// under the second. The node itself is not tested.
const Moravel::Core::Node* Moravel::Core::Node::FindChildByName(const std::string& name, bool recursive) const
{
    for (const Node* child : mChildren)
    {
        if (child->mName == name)
        {
            return child;
        }
    }
    if (recursive)
    {
        for (const Node* child : mChildren)
        {
            if (const Node* found = child->FindChildByName(name, true))
            {
                return found;
            }
        }
    }
    return nullptr;
}

Moravel::Core::Node* Moravel::Core::Node::FindChildByName(const std::string& name, bool recursive)
{
    return const_cast<Node*>(static_cast<const Node*>(this)->FindChildByName(name, recursive));
}

const Moravel::Core::Node* Moravel::Core::Node::FindChildById(const NodeIdentifier& identifier,
                                                              bool recursive) const
{
    for (const Node* child : mChildren)
    {
        if (child->mIdentifier == identifier)
        {
            return child;
        }
    }
    if (recursive)
    {
        for (const Node* child : mChildren)
        {
            if (const Node* found = child->FindChildById(identifier, true))
            {
                return found;
            }
        }
    }
    return nullptr;
}

Moravel::Core::Node* Moravel::Core::Node::FindChildById(const NodeIdentifier& identifier, bool recursive)
{
    return const_cast<Node*>(static_cast<const Node*>(this)->FindChildById(identifier, recursive));
}

Moravel::Core::Node::ChildIndex Moravel::Core::Node::GetChildIndexByName(const std::string& name) const
{
    // Stopping short of 0xFFFF keeps a found index from being mistaken for kInvalidChildIndex.
    // With duplicate names the lowest index wins.
    for (std::size_t index = 0; index < mChildren.size() && index < kInvalidChildIndex; ++index)
    {
        if (mChildren[index]->mName == name)
        {
            return static_cast<uint16>(index);
        }
    }
    return kInvalidChildIndex;
}

Moravel::Core::Node::ChildIndex Moravel::Core::Node::GetChildIndexById(const NodeIdentifier& identifier) const
{
    for (std::size_t index = 0; index < mChildren.size() && index < kInvalidChildIndex; ++index)
    {
        if (mChildren[index]->mIdentifier == identifier)
        {
            return static_cast<uint16>(index);
        }
    }
    return kInvalidChildIndex;
}

bool Moravel::Core::Node::IsActive() const
{
    for (const Node* node = this; nullptr != node; node = node->mParent)
    {
        if (!node->mIsActive)
        {
            return false;
        }
    }
    return true;
}

// Hooks run only when the effective state changes: the flag differs and the ancestors are all
// active. The flag is stored before the pass, so a hook that calls IsActive sees the new state.
void Moravel::Core::Node::SetActive(bool active)
{
    if (active == mIsActive)
    {
        return;
    }

    const bool ancestorsActive = (nullptr == mParent) || mParent->IsActive();
    mIsActive = active;
    if (!ancestorsActive)
    {
        // Under an inactive ancestor only the flag changes; the passes run when that ancestor wakes up.
        return;
    }
    if (active)
    {
        RunActivationPass();
    }
    else
    {
        RunDeactivationPass();
    }
}

// Goes from the node to its components and then its children, so a parent is awake before what
// hangs below it. Hooks must not add or remove components or children of the node being visited,
// as that invalidates the running loops.
void Moravel::Core::Node::RunActivationPass()
{
    OnActivate();
    for (NodeComponentInterface* component : mComponents)
    {
        component->OnActivate();
    }
    for (Node* child : mChildren)
    {
        // A child switched off by its own flag keeps its whole subtree asleep; SetActive on that
        // child runs the pass later.
        if (child->mIsActive)
        {
            child->RunActivationPass();
        }
    }
}

// Visits the whole subtree whatever the children's own flags, so a node already switched off also
// gets OnDeactivate when an ancestor goes off.
void Moravel::Core::Node::RunDeactivationPass()
{
    OnDeactivate();
    for (NodeComponentInterface* component : mComponents)
    {
        component->OnDeactivate();
    }
    for (Node* child : mChildren)
    {
        child->RunDeactivationPass();
    }
}

void Moravel::Core::Node::SetLocalTransform(const Math::Matrix4& localTransform)
{
    mLocalTransform = localTransform;
    RefreshWorldTransform();
}

void Moravel::Core::Node::SetWorldTransform(const Math::Matrix4& worldTransform)
{
    mWorldTransform = worldTransform;
    if (nullptr == mParent)
    {
        mLocalTransform = worldTransform;
    }
    else
    {
        // A singular parent (a flattened axis) has no inverse; its own matrix then stands in.
        Math::Matrix4 parentInverse;
        Math::ComputeInverse(&parentInverse, &mParent->mWorldTransform);
        // The inverse of the rule in RefreshWorldTransform: with the parent moved 10 along x and a
        // requested world x of 15, the local x becomes 5. The refresh below multiplies back, so
        // the stored world matrix can differ from the argument by float rounding.
        Multiply(mLocalTransform, worldTransform, parentInverse);
    }
    RefreshWorldTransform();
}

// Local times parent, in that order, with the parent's world matrix already up to date. Hence the
// node is computed before its children, and a change costs a walk over the whole subtree.
void Moravel::Core::Node::RefreshWorldTransform()
{
    if (nullptr == mParent)
    {
        mWorldTransform = mLocalTransform;
    }
    else
    {
        Multiply(mWorldTransform, mLocalTransform, mParent->mWorldTransform);
    }
    for (Node* child : mChildren)
    {
        child->RefreshWorldTransform();
    }
}

// The recursive form multiplies axis by axis, so a local 2 under a parent's 3 gives 6. Rotations
// between levels are ignored, so under an unevenly scaled parent the result can differ from the
// row lengths of the world matrix.
Moravel::Math::Vector3 Moravel::Core::Node::GetScale(bool recursive) const
{
    Math::Vector3 scale(RowLength(mLocalTransform, 0), RowLength(mLocalTransform, 1),
                        RowLength(mLocalTransform, 2));
    if (recursive && nullptr != mParent)
    {
        const Math::Vector3 parentScale = mParent->GetScale(true);
        scale.x *= parentScale.x;
        scale.y *= parentScale.y;
        scale.z *= parentScale.z;
    }
    return scale;
}

// Components run in the order they were added. A hook must not add or remove components of this
// node, since the loop walks the live list; Update and Render follow the same rule.
void Moravel::Core::Node::Simulate()
{
    OnSimulate();
    for (NodeComponentInterface* component : mComponents)
    {
        component->OnSimulate();
    }
}

void Moravel::Core::Node::Update(float deltaTime)
{
    OnUpdate(deltaTime);
    for (NodeComponentInterface* component : mComponents)
    {
        component->OnUpdate(deltaTime);
    }
}

void Moravel::Core::Node::Render()
{
    OnRender();
    for (NodeComponentInterface* component : mComponents)
    {
        component->OnRender();
    }
}

// A null pointer clears the root. The holder already points to the new tree while the old one is
// being deleted.
void Moravel::Core::SetRootNode(std::unique_ptr<Node>&& node)
{
    theRootNode = std::move(node);
}

std::unique_ptr<Moravel::Core::Node>& Moravel::Core::GetRootNodeHolder()
{
    return theRootNode;
}

const std::unique_ptr<Moravel::Core::Node>& Moravel::Core::GetRootNodeConstHolder()
{
    return theRootNode;
}

std::vector<Moravel::Core::Node*> Moravel::Core::CollectNodeTree(Node& root, bool recursive)
{
    std::vector<Node*> nodes;
    CollectNodeTree(root, recursive, nodes);
    return nodes;
}

// The list holds borrowed pointers, which dangle once a listed node is destroyed.
void Moravel::Core::CollectNodeTree(Node& root, bool recursive, std::vector<Node*>& nodes)
{
    nodes.clear();
    if (!recursive)
    {
        nodes.push_back(&root);
        return;
    }

    // An explicit stack keeps deep trees off the call stack; it keeps its storage between calls
    // (nothing runs while it is in use, so one per thread is enough).
    thread_local std::vector<Node*> pending;
    pending.assign(1, &root);
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        // Children are pushed last to first so that the first is popped next. For a root with A
        // and B, B goes in before A, and A's whole subtree is listed before B.
        for (Node::ChildIndex index = node->GetChildCount(); index > 0;)
        {
            index = static_cast<uint16>(index - 1);
            pending.push_back(&node->GetChild(index));
        }
    }
}
