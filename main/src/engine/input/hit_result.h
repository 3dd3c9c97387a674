// The entities under a screen point, as one hit test found them. Queries from scripts also name
// how many entries the script gets ("first_hit" one, "all_hit" all, anything else none).
#pragma once

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace ae {

class ARNode;
class Entity;

struct HitEntry {
    // Null until a script query resolves it.
    ARNode* node = nullptr;
    Entity* entity = nullptr;
    float distance = 0.0f;
};

// A plain record; it points to entities and nodes it does not own.
struct HitResult {
    int count = 0;
    std::string type;
    int all = 0;
    // In the order the walk found them until sorted.
    std::vector<HitEntry> entries;

    // Nearest first; entries at equal distances come out in no defined order.
    void sort_by_distance();
    // Null for a negative index or one past the end.
    const HitEntry* get_hit(int index) const;
};

// Leaves {type = <the query>, result = {[0] = {node = <ae::ARNode>, distance = <number>}, ...}}
// on the stack, the first `count` entries at keys from 0, and frees the result. A null result
// pushes nothing.
void push_hit_result_to_lua(std::unique_ptr<HitResult> result, lua_State* state);

}  // namespace ae
