// Objects a script receives for the length of one call only (the old and new values handed to a
// key-value observer, input events): each is pushed as a userdata of its own, never shared with
// other pushes of the same address, and emptied when the call is over, so a script that keeps
// one meets a null self instead of freed or reused memory.
#pragma once

struct lua_State;

namespace ae {

class BorrowedObjects {
public:
    explicit BorrowedObjects(lua_State* state);
    // Empties every userdata pushed through this object.
    ~BorrowedObjects();
    BorrowedObjects(const BorrowedObjects&) = delete;
    BorrowedObjects& operator=(const BorrowedObjects&) = delete;

    // Pushes `object` as the registered user type `type` (nil for a null object). Returns false,
    // with nothing pushed, when the state does not know the type.
    bool push(void* object, const char* type);

private:
    lua_State* _state;
    int _kept;  // registry reference of the table that holds the pushed userdata
};

}  // namespace ae
