#include "engine/base/luavm/json_trees.h"

#include <cJSON.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/luavm/lua_state_lock.h"
#include "engine/log/log.h"

namespace ae {

struct JsonTrees::State {
    std::mutex mutex;
    // Every node of a live tree -> its container (null for a root). The members that a reference
    // entry shows belong to the referred item's tree, not to the entry's.
    std::unordered_map<const cJSON*, const cJSON*> container;
    // Reference entry -> the item it refers to (whose members and text it shares).
    std::unordered_map<const cJSON*, const cJSON*> referred;
    // Root -> the state whose scripts made it (null for the engine's own).
    std::unordered_map<const cJSON*, const void*> owner;
};

namespace {

bool is_reference(const cJSON* node) { return (node->type & cJSON_IsReference) != 0; }

// The nodes a tree owns: a reference entry's members are another tree's.
void collect_owned(const cJSON* root, std::vector<const cJSON*>& nodes) {
    nodes.push_back(root);
    for (size_t next = nodes.size() - 1; next < nodes.size(); ++next) {
        if (is_reference(nodes[next])) continue;
        for (const cJSON* child = nodes[next]->child; child; child = child->next) nodes.push_back(child);
    }
}

// The library frees and prints trees recursively; a script building a deeper one than the
// library would parse could overflow the native stack.
constexpr int kMaxDepth = CJSON_NESTING_LIMIT;

// Levels below `node`, following references.
int height(const std::unordered_map<const cJSON*, const cJSON*>& referred, const cJSON* node) {
    auto target = referred.find(node);
    if (target != referred.end()) return height(referred, target->second);
    int levels = 0;
    for (const cJSON* child = node->child; child && levels < kMaxDepth; child = child->next) {
        levels = std::max(levels, 1 + height(referred, child));
    }
    return levels;
}

}  // namespace

JsonTrees& JsonTrees::instance() {
    static JsonTrees trees;
    return trees;
}

JsonTrees::State& JsonTrees::_state() {
    static State state;
    return state;
}

cJSON* JsonTrees::track_root(cJSON* root) {
    if (!root) return nullptr;
    State& state = _state();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<std::pair<const cJSON*, const cJSON*>> pending{{root, nullptr}};
    while (!pending.empty()) {
        auto [node, container] = pending.back();
        pending.pop_back();
        state.container[node] = container;
        for (const cJSON* child = node->child; child; child = child->next) pending.emplace_back(child, node);
    }
    state.owner[root] = running_script_state();
    return root;
}

void JsonTrees::delete_owned_by(const void* owner) {
    if (!owner) return;
    State& state = _state();
    std::vector<cJSON*> roots;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        for (auto it = state.owner.begin(); it != state.owner.end();) {
            if (it->second != owner) {
                ++it;
                continue;
            }
            roots.push_back(const_cast<cJSON*>(it->first));
            std::vector<const cJSON*> nodes;
            collect_owned(it->first, nodes);
            for (const cJSON* node : nodes) {
                state.container.erase(node);
                state.referred.erase(node);
            }
            it = state.owner.erase(it);
        }
    }
    // A reference entry never frees what it refers to, so the order does not matter.
    for (cJSON* root : roots) cJSON_Delete(root);
}

const cJSON* JsonTrees::live(const cJSON* item, const char* operation) {
    if (!item) return nullptr;
    State& state = _state();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.container.count(item)) return item;
    AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser.%s: the item was deleted or never made by the engine\n", operation);
    return nullptr;
}

cJSON* JsonTrees::live(cJSON* item, const char* operation) {
    return const_cast<cJSON*>(live(static_cast<const cJSON*>(item), operation));
}

void JsonTrees::delete_root(cJSON* item) {
    if (!item) return;
    State& state = _state();
    std::unique_lock<std::mutex> lock(state.mutex);
    auto found = state.container.find(item);
    if (found == state.container.end() || found->second != nullptr) {
        AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser.delete_root: refused, %s\n",
               found == state.container.end() ? "the item was already deleted or never made by the engine"
                                              : "the item belongs to a container and is freed with it");
        return;
    }
    std::vector<const cJSON*> nodes;
    collect_owned(item, nodes);
    std::unordered_set<const cJSON*> tree(nodes.begin(), nodes.end());
    for (const auto& [entry, target] : state.referred) {
        if (tree.count(target) && !tree.count(entry)) {
            AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser.delete_root: refused, another tree still refers to it\n");
            return;
        }
    }
    for (const cJSON* node : nodes) {
        state.container.erase(node);
        state.referred.erase(node);
    }
    state.owner.erase(item);
    lock.unlock();
    cJSON_Delete(item);
}

void JsonTrees::add_item(cJSON* container, cJSON* item, int mode,
                         void (*add)(cJSON*, cJSON*, int, const char*), const char* key) {
    if (!live(container, "add_item") || !live(item, "add_item")) return;
    State& state = _state();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (mode == 0 && state.container[item] != nullptr) {
        AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser: refused to add an item that already has a container\n");
        return;
    }
    // The container must not be found inside the item, following references too: the tree would
    // contain itself.
    std::vector<const cJSON*> pending{item};
    std::unordered_set<const cJSON*> seen;
    while (!pending.empty()) {
        const cJSON* node = pending.back();
        pending.pop_back();
        if (node == container) {
            AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser: refused to add a tree to itself\n");
            return;
        }
        if (!seen.insert(node).second) continue;
        auto target = state.referred.find(node);
        if (target != state.referred.end()) pending.push_back(target->second);
        if (is_reference(node)) continue;
        for (const cJSON* child = node->child; child; child = child->next) pending.push_back(child);
    }
    int depth = 0;
    for (const cJSON* up = container; up; up = state.container[up]) ++depth;
    if (depth + height(state.referred, item) > kMaxDepth) {
        AE_LOG(LEVEL_ERROR, MODULE_LUA, "LuaJsonParser: refused to nest trees deeper than %d levels\n", kMaxDepth);
        return;
    }
    add(container, item, mode, key);
    cJSON* entry = container->child ? container->child->prev : nullptr;  // the last member
    if (!entry) return;
    state.container[entry] = container;
    if (mode == 1) state.referred[entry] = item;
    if (mode == 0) state.owner.erase(item);
}

void JsonTrees::track_last_member(cJSON* container) {
    cJSON* entry = container->child ? container->child->prev : nullptr;
    if (!entry) return;
    State& state = _state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.container[entry] = container;
}

}  // namespace ae
