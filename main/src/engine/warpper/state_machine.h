// A stack of states driven by triggers, for features that must turn a verdict repeated every frame
// into one script call per change (the off-screen guidance's show and hide). Transitions are
// callbacks registered per (state, trigger) pair; the reserved triggers `init`, `quit`, `push` and
// `back` tell a state that it was entered, left, covered or uncovered.
//
// Callbacks may change the stack (set, push, pop) while `command` is still walking it, so the walk
// keeps no iterator or reference across a call and finds the states it skipped again afterwards.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ae {

// Four ASCII letters read as one big-endian number: the ids of reserved states and triggers.
constexpr int32_t four_cc(const char (&text)[5]) {
    return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                   uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}

class StateMachine {
public:
    static constexpr int32_t k_null = four_cc("null");
    static constexpr int32_t k_init = four_cc("init");
    static constexpr int32_t k_quit = four_cc("quit");
    static constexpr int32_t k_push = four_cc("push");
    static constexpr int32_t k_back = four_cc("back");

    // A state on the stack, and equally a trigger offered to it.
    struct State {
        int32_t id = k_null;
        std::vector<std::string> args;

        State() = default;
        State(int32_t state_id, std::vector<std::string> state_args = {}) : id(state_id), args(std::move(state_args)) {}
    };
    using Callback = std::function<void(const std::vector<std::string>& args)>;

    // The stack holds `start` alone, which then receives `init`.
    explicit StateMachine(State start);
    // Pops every state, each receiving `quit`.
    ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // The callback slot of (state, trigger), made empty when absent; assigning it registers the
    // transition.
    Callback& on(int32_t state, int32_t trigger);
    // Runs the callback of (state, trigger) with the trigger's args; false when there is none.
    bool call(const State& state, const State& trigger);

    // Replaces the top (which receives `quit`, the new one `init`); on an empty stack, a push.
    void set(const State& state);
    // Nothing when the top already has this id; otherwise the old top receives `push` and the new
    // one `init`.
    void push(const State& state);
    // The top receives `quit` and goes; the state uncovered receives `back`.
    void pop();
    // Offers the trigger from the top down. The first state with a callback for it takes it; the
    // states above it that had none receive `quit` and are removed, topmost first. False, with the
    // stack unchanged, when no state takes it.
    bool command(const State& trigger);

    bool empty() const { return _stack.empty(); }
    size_t depth() const { return _stack.size(); }
    // The current state; `null` on an empty stack.
    State top() const { return _stack.empty() ? State() : _stack.back().state; }
    // The states from the bottom up.
    std::vector<State> states() const;
    // The trigger the last `command` completed with; `null` while none did.
    const State& current_trigger() const { return _current_trigger; }

private:
    // Each entry carries a number of its own, so that a state skipped by `command` can be found
    // again after a callback has reshaped the stack, and is never mistaken for a state pushed since.
    struct Entry {
        State state;
        uint64_t serial;
    };
    void append(const State& state);
    std::deque<Entry>::iterator find(uint64_t serial);

    std::map<std::pair<int32_t, int32_t>, Callback> _callbacks;
    std::deque<Entry> _stack;
    State _current_trigger;
    uint64_t _next_serial = 0;
};

}  // namespace ae
