#pragma once

// A general scene-graph node: a random 128-bit identifier, a name, local and world transforms, owned or
// borrowed children, owned components and an active flag. A parent deletes its owned children and all its
// components; a node that is destroyed first leaves its parent's child list. The game scene simulates and
// updates every node below the installed root node.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_typed_integer.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <memory>
#include <string>
#include <vector>

namespace Moravel
{
namespace Core
{

// Two 64-bit words; all zero means "none".
struct NodeIdentifier
{
    uint64 first = 0;
    uint64 second = 0;

    constexpr NodeIdentifier() = default;
    constexpr NodeIdentifier(uint64 firstWord, uint64 secondWord) : first(firstWord), second(secondWord) {}

    constexpr bool IsNone() const { return 0 == first && 0 == second; }
};

constexpr bool operator==(const NodeIdentifier& left, const NodeIdentifier& right)
{
    return left.first == right.first && left.second == right.second;
}
constexpr bool operator!=(const NodeIdentifier& left, const NodeIdentifier& right)
{
    return !(left == right);
}

// A version-4 random identifier drawn from the thread's random device.
NodeIdentifier GenerateNodeIdentifier();

// Behaviour attached to a node, owned by it. The type identifier names the kind of component, so a node can
// find its component of a given kind.
class NodeComponentInterface : private Noncopyable
{
public:
    explicit NodeComponentInterface(const NodeIdentifier& componentType) : mComponentType(componentType) {}
    virtual ~NodeComponentInterface();

    virtual void ReservedHook2() {}
    virtual void ReservedHook3() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnSimulate() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnRender() {}

    const NodeIdentifier& GetComponentType() const { return mComponentType; }

private:
    NodeIdentifier mComponentType;
};

class Node : private Noncopyable
{
public:
    struct ChildIndexType
    {
    };
    // 0xFFFF means "not found".
    using ChildIndex = TypedInteger<ChildIndexType, static_cast<unsigned short>(0)>;
    static constexpr unsigned short kInvalidChildIndex = 0xFFFF;

    // A zero identifier makes the node draw a random one.
    explicit Node(const NodeIdentifier& identifier = NodeIdentifier());
    virtual ~Node();

    // Both forms refuse (report and return kInvalidChildIndex) a null node, a node that already has a parent,
    // and this node or one of its ancestors; a refused owning form leaves the pointer with the caller.
    ChildIndex AddChild(std::unique_ptr<Node>&& child);
    ChildIndex AddChild(Node& child);

    // An empty name gives "Node" followed by the number of children before (none for the first).
    Node& CreateChild(const NodeIdentifier& identifier = NodeIdentifier(), const std::string& name = "");

    // Takes ownership; a null component is reported and not added.
    NodeComponentInterface* AddComponent(std::unique_ptr<NodeComponentInterface>&& component);
    void DestroyComponents();

    template <typename ComponentType> ComponentType* FindComponent(const NodeIdentifier& componentType) const
    {
        for (NodeComponentInterface* component : mComponents)
        {
            if (component->GetComponentType() == componentType)
            {
                return static_cast<ComponentType*>(component);
            }
        }
        return nullptr;
    }

    Node& GetChild(ChildIndex index);
    const Node& GetChild(ChildIndex index) const;
    ChildIndex GetChildCount() const;

    Node* FindChildByName(const std::string& name, bool recursive);
    const Node* FindChildByName(const std::string& name, bool recursive) const;
    Node* FindChildById(const NodeIdentifier& identifier, bool recursive);
    const Node* FindChildById(const NodeIdentifier& identifier, bool recursive) const;
    ChildIndex GetChildIndexByName(const std::string& name) const;
    ChildIndex GetChildIndexById(const NodeIdentifier& identifier) const;

    const NodeIdentifier& GetIdentifier() const { return mIdentifier; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    Node* GetParent() const { return mParent; }

    // Its own flag and those of all its ancestors.
    bool IsActive() const;
    void SetActive(bool active);

    const Math::Matrix4& GetWorldTransform() const { return mWorldTransform; }
    const Math::Matrix4& GetLocalTransform() const { return mLocalTransform; }
    void SetLocalTransform(const Math::Matrix4& localTransform);
    void SetWorldTransform(const Math::Matrix4& worldTransform);

    // Lengths of the local transform's first three rows, times the parent's when recursive.
    Math::Vector3 GetScale(bool recursive) const;

    // Per-frame passes: the node's hook, then each component's; the active flag is not consulted.
    void Simulate();
    void Update(float deltaTime);
    void Render();

protected:
    virtual void ReservedHook2() {}
    virtual void ReservedHook3() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnSimulate() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnRender() {}

private:
    bool CanAdopt(const Node* child) const;
    ChildIndex Attach(Node& child);
    void Detach(Node& child);
    void RefreshWorldTransform();
    void RunActivationPass();
    void RunDeactivationPass();

    NodeIdentifier mIdentifier;
    std::string mName;
    Math::Matrix4 mWorldTransform;
    Math::Matrix4 mLocalTransform;
    std::vector<Node*> mChildren;
    std::vector<Node*> mOwnedChildren;
    std::vector<NodeComponentInterface*> mComponents;
    Node* mParent;
    bool mIsActive;
};

// The process-wide root node; the holder deletes the root when it is replaced and at exit.
void SetRootNode(std::unique_ptr<Node>&& node);
std::unique_ptr<Node>& GetRootNodeHolder();
const std::unique_ptr<Node>& GetRootNodeConstHolder();

// The root followed, when recursive, by every node below it in depth-first pre-order.
std::vector<Node*> CollectNodeTree(Node& root, bool recursive);
// The same into the given list, which is cleared first and keeps its storage, so a caller that
// collects every frame allocates nothing once the list has grown.
void CollectNodeTree(Node& root, bool recursive, std::vector<Node*>& nodes);

} // namespace Core
} // namespace Moravel
