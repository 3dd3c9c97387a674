// Which script node stands for an entity, process-wide, so that asking twice for the node of one
// entity gives the same object whoever asks. Entries are keyed by the entity's address, and an
// address outlives its entity: an entity destroyed without its node's owner noticing leaves an
// entry behind, and a new entity may be made at the same address. So an entry only counts while
// its node still holds exactly that entity, and an owner erases only the entries of its own nodes.
#pragma once

#include <cstddef>

namespace ae {

class ARNode;
class Entity;

// The node that holds this entity, or null. Inserts nothing.
ARNode* registered_node(Entity* entity);
// Replaces whatever entry the address had.
void register_node(Entity* entity, ARNode* node);
// Erases the entry only while it points at `node`.
void unregister_node(Entity* entity, const ARNode* node);
size_t registered_node_count();

}  // namespace ae
