// The chain of engine systems: each node passes init, update and shutdown on to the next, and the
// chain is kept in the order of the systems' types whatever order they are made in.
#pragma once

#include <cstdint>
#include <memory>

namespace ae {

// Also the order of the chain.
enum class SystemType : uint8_t {
    Render = 1,
    Resource = 2,
};

template <typename Type>
class ExeNode {
public:
    virtual ~ExeNode() = default;  // the nodes behind this one go with it
    ExeNode(const ExeNode&) = delete;
    ExeNode& operator=(const ExeNode&) = delete;

    virtual void init() {
        if (_next) _next->init();
    }
    virtual void update() {
        if (_next) _next->update();
    }
    virtual void shutdown() {
        if (_next) _next->shutdown();
    }

    Type get_type() const { return _type; }
    ExeNode* get_next() const { return _next.get(); }

    // The first node; whatever chain is still linked at process exit is deleted with it.
    static std::unique_ptr<ExeNode>& head() {
        static std::unique_ptr<ExeNode> s_head;
        return s_head;
    }

protected:
    explicit ExeNode(Type type) : _type(type) {}

    // Inserts this node before the first one whose type is equal or larger; the chain owns it.
    void link() {
        std::unique_ptr<ExeNode>* slot = &head();
        while (*slot && (*slot)->_type < _type) slot = &(*slot)->_next;
        _next = std::move(*slot);
        slot->reset(this);
    }

private:
    Type _type;
    std::unique_ptr<ExeNode> _next;
};

// Base of each concrete system, which links itself into the chain when made.
template <typename System, typename Type>
class TExeNode : public ExeNode<Type> {
protected:
    explicit TExeNode(Type type) : ExeNode<Type>(type) { this->link(); }
};

using SystemNode = ExeNode<SystemType>;

}  // namespace ae
