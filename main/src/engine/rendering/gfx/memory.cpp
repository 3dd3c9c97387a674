/*
 * Memory blocks are each one malloc'd allocation: a Block header followed, for alloc and copy, by
 * the bytes themselves. make_ref builds only a header that points at the caller's bytes and keeps
 * a release callback. release_memory runs that callback, if one is set, and then frees the single
 * allocation.
 */
#include "engine/rendering/gfx/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/rendering/gfx/gfx.h"

namespace gfx {

namespace {

// One heap block: the header, then for alloc and copy the bytes themselves.
struct Block : Memory {
    ReleaseFn release;
    void* user;
};

Block* new_block(uint32_t size) {
    void* raw = std::malloc(sizeof(Block) + size);
    if (!raw) return nullptr;
    Block* block = new (raw) Block();
    // The bytes begin right after the header, in the same allocation.
    block->data = reinterpret_cast<uint8_t*>(block + 1);
    block->size = size;
    block->release = nullptr;
    block->user = nullptr;
    return block;
}

}  // namespace

const Memory* alloc(uint32_t size) { return new_block(size); }

const Memory* copy(const void* data, uint32_t size) {
    Block* block = new_block(size);
    if (block && size) std::memcpy(block->data, data, size);
    return block;
}

void release(const Memory* mem) { detail::release_memory(mem); }

const Memory* make_ref(const void* data, uint32_t size, ReleaseFn release, void* user) {
    // A header alone: the bytes stay the caller's.
    Block* block = new_block(0);
    if (!block) return nullptr;
    block->data = static_cast<uint8_t*>(const_cast<void*>(data));
    block->size = size;
    block->release = release;
    block->user = user;
    return block;
}

namespace detail {

void release_memory(const Memory* mem) {
    if (!mem) return;
    const Block* block = static_cast<const Block*>(mem);
    // Runs before the header is freed, since data and user are read from the header.
    if (block->release) block->release(block->data, block->user);
    std::free(const_cast<Block*>(block));
}

}  // namespace detail

}  // namespace gfx
