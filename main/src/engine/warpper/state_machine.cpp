/*
 * Implements the state stack: transitions live in a map keyed by (state id, trigger id), and the
 * stack is a deque of entries, each tagged with a rising serial. Every operation that calls out
 * copies the entry it acts on first and finds it again by serial afterwards, because a callback
 * may push, pop or replace states in the meantime.
 */
#include "engine/warpper/state_machine.h"

#include <algorithm>

namespace ae {

StateMachine::StateMachine(State start) {
    append(start);
    // The start state is already on the stack when its init callback runs, so that callback sees
    // it as the top.
    call(start, State(k_init));
}

StateMachine::~StateMachine() {
    while (!_stack.empty()) pop();
}

// operator[] inserts an empty callback for an unknown pair; call treats an empty slot as absent.
StateMachine::Callback& StateMachine::on(int32_t state, int32_t trigger) { return _callbacks[{state, trigger}]; }

bool StateMachine::call(const State& state, const State& trigger) {
    auto found = _callbacks.find({state.id, trigger.id});
    if (found == _callbacks.end() || !found->second) return false;
    // A copy: the callback may register a transition over its own slot while it runs.
    const Callback callback = found->second;
    callback(trigger.args);
    return true;
}

void StateMachine::append(const State& state) { _stack.push_back({state, _next_serial++}); }

std::deque<StateMachine::Entry>::iterator StateMachine::find(uint64_t serial) {
    return std::find_if(_stack.begin(), _stack.end(), [&](const Entry& entry) { return entry.serial == serial; });
}

void StateMachine::set(const State& state) {
    if (_stack.empty()) {
        push(state);
        return;
    }
    // Copied, not referenced, because the deque may change under the quit callback.
    const Entry leaving = _stack.back();
    call(leaving.state, State(k_quit));
    // The quit callback may have reshaped the stack: the state replaced is the one that was left.
    auto at = find(leaving.serial);
    // If the quit callback removed the state that was left, the new state is pushed instead,
    // covering whatever is on top now.
    if (at == _stack.end()) {
        push(state);
        return;
    }
    at->state = state;
    call(State(state), State(k_init));
}

void StateMachine::push(const State& state) {
    if (!_stack.empty()) {
        // Only ids are compared, so a push of the same id with different args is ignored.
        if (_stack.back().state.id == state.id) return;
        call(State(_stack.back().state), State(k_push));
    }
    append(state);
    call(State(state), State(k_init));
}

void StateMachine::pop() {
    if (_stack.empty()) return;
    const Entry leaving = _stack.back();
    call(leaving.state, State(k_quit));
    auto at = find(leaving.serial);
    if (at == _stack.end()) return;
    // Erased by serial, so a state that the quit callback pushed on top stays.
    _stack.erase(at);
    // back goes to whichever state is on top after the erase.
    if (!_stack.empty()) call(State(_stack.back().state), State(k_back));
}

bool StateMachine::command(const State& trigger) {
    if (_stack.empty()) return false;
    // Cleared first, so a command that no state takes leaves current_trigger at null.
    _current_trigger = State();
    const State offered = trigger;
    std::vector<Entry> skipped;
    // Example: with stack A, B, C and only A handling the trigger, C and then B are skipped, A's
    // callback runs, and then C and B receive quit in that order and are erased.
    for (size_t i = _stack.size(); i-- > 0;) {
        const Entry entry = _stack[i];
        if (!call(entry.state, offered)) {
            skipped.push_back(entry);
            continue;
        }
        for (const Entry& gone : skipped) {
            // A state that the taking callback already removed receives no quit.
            if (find(gone.serial) == _stack.end()) continue;
            call(gone.state, State(k_quit));
            // Looked up again: the quit callback may have reshaped the stack too.
            auto at = find(gone.serial);
            if (at != _stack.end()) _stack.erase(at);
        }
        _current_trigger = offered;
        return true;
    }
    return false;
}

std::vector<StateMachine::State> StateMachine::states() const {
    std::vector<State> result;
    for (const Entry& entry : _stack) result.push_back(entry.state);
    return result;
}

}  // namespace ae
