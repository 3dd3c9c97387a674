// The state stack that turns per-frame verdicts into one call per change: what each operation
// tells the states it touches, and a walk that survives callbacks reshaping the stack under it.
#include "engine/warpper/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ae::test {
namespace {

using State = StateMachine::State;
// A to D are stack state ids 1 to 4, so name_of can turn them into letters; T is a trigger id that
// none of the states uses as a state.
constexpr int32_t A = 1, B = 2, C = 3, D = 4;
constexpr int32_t T = 100;

struct Recorder {
    std::vector<std::string> events;
    // Joins the events with single spaces and no space at either end, so no events gives "".
    std::string text() const {
        std::string joined;
        for (const std::string& e : events) joined += (joined.empty() ? "" : " ") + e;
        return joined;
    }
};

std::string name_of(int32_t id) {
    switch (id) {
        case StateMachine::k_init: return "init";
        case StateMachine::k_quit: return "quit";
        case StateMachine::k_push: return "push";
        case StateMachine::k_back: return "back";
        case T: return "T";
    }
    // Any id that is not reserved and not T falls through to a letter counted from 'A': 1 gives
    // "A" and 4 gives "D".
    return std::string(1, char('A' + id - 1));
}

// Every state A to D reports the reserved triggers it receives.
void record_reserved(StateMachine& machine, Recorder& recorder) {
    // Sixteen callbacks in all, so any reserved notice reaching A, B, C or D is logged as
    // "State.trigger", for example "B.init".
    for (int32_t state : {A, B, C, D}) {
        for (int32_t trigger : {StateMachine::k_init, StateMachine::k_quit, StateMachine::k_push, StateMachine::k_back}) {
            machine.on(state, trigger) = [&recorder, state, trigger](const std::vector<std::string>&) {
                recorder.events.push_back(name_of(state) + "." + name_of(trigger));
            };
        }
    }
}

std::vector<int32_t> ids(const StateMachine& machine) {
    std::vector<int32_t> result;
    // The ids run from the bottom of the stack to the top, so {A, B} means B is on top.
    for (const State& state : machine.states()) result.push_back(state.id);
    return result;
}

TEST(StateMachineTest, OperationsTellTheStatesTheyTouch) {
    struct Row {
        const char* what;
        // Each row starts from a fresh machine holding only A. act must return true, and
        // afterwards the log, the stack and current_trigger().id must match the row.
        std::function<bool(StateMachine&, Recorder&)> act;  // what it gives; command's result
        const char* events;
        std::vector<int32_t> stack;
        int32_t trigger;
    };
    auto takes = [](StateMachine& m, Recorder& r, int32_t state) {
        // Logs the command's first argument, or nothing when there are no arguments, so State(T,
        // {"go"}) gives "A.T(go)".
        m.on(state, T) = [&r, state](const std::vector<std::string>& args) {
            r.events.push_back(name_of(state) + ".T(" + (args.empty() ? "" : args[0]) + ")");
        };
    };
    const Row rows[] = {
        {"the constructor leaves the start state alone on the stack", [](StateMachine&, Recorder&) { return true; },
         "", {A}, StateMachine::k_null},
        {"set tells the old top quit, then the new one init",
         [](StateMachine& m, Recorder&) { return m.set(B), true; }, "A.quit B.init", {B}, StateMachine::k_null},
        {"set on an empty stack pushes",
         [](StateMachine& m, Recorder& r) {
             // Empties the stack, then clears A.quit from the log so that only what set does is
             // checked.
             m.pop();
             r.events.clear();
             return m.set(B), m.depth() == 1;
         },
         "B.init", {B}, StateMachine::k_null},
        {"push of the state on top does nothing", [](StateMachine& m, Recorder&) { return m.push(A), true; }, "",
         {A}, StateMachine::k_null},
        {"push covers the top", [](StateMachine& m, Recorder&) { return m.push(B), true; }, "A.push B.init", {A, B},
         StateMachine::k_null},
        {"pop tells the top quit and the uncovered state back",
         [](StateMachine& m, Recorder& r) {
             m.push(B);
             r.events.clear();
             return m.pop(), true;
         },
         "B.quit A.back", {A}, StateMachine::k_null},
        {"pop of the last state tells nobody back", [](StateMachine& m, Recorder&) { return m.pop(), m.empty(); },
         "A.quit", {}, StateMachine::k_null},
        {"command passes states without a callback, which quit and go, topmost first",
         [&](StateMachine& m, Recorder& r) {
             m.push(B);
             m.push(C);
             takes(m, r, A);
             r.events.clear();
             // With A, B and C stacked, only A has a callback for T. A's callback is logged before
             // C and B quit, and the stack ends as {A}.
             return m.command(State(T, {"go"}));
         },
         "A.T(go) C.quit B.quit", {A}, T},
        {"an unknown trigger gives false and changes nothing",
         [](StateMachine& m, Recorder& r) {
             m.push(B);
             r.events.clear();
             // No state has a callback for 999, so B is not passed and removed: states only go
             // when some state below them takes the command.
             return !m.command(State(999));
         },
         "", {A, B}, StateMachine::k_null},
        {"a command nobody takes clears the trigger the last one completed with",
         [&](StateMachine& m, Recorder& r) {
             takes(m, r, A);
             const bool taken = m.command(T);
             r.events.clear();
             // The first command leaves T as the current trigger; the untaken 999 must reset it,
             // which the row checks as k_null.
             return taken && m.current_trigger().id == T && !m.command(State(999));
         },
         "", {A}, StateMachine::k_null},
        {"a command on an empty stack gives false", [](StateMachine& m, Recorder&) { return m.pop(), !m.command(T); },
         "A.quit", {}, StateMachine::k_null},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recorder recorder;
        StateMachine machine(A);
        record_reserved(machine, recorder);
        EXPECT_TRUE(row.act(machine, recorder));
        EXPECT_EQ(recorder.text(), row.events);
        EXPECT_EQ(ids(machine), row.stack);
        EXPECT_EQ(machine.current_trigger().id, row.trigger);
    }
}

TEST(StateMachineTest, ReservedIdsAreTheirLettersBigEndian) {
    EXPECT_EQ(StateMachine::k_null, 0x6E756C6C);
    EXPECT_EQ(StateMachine::k_init, 0x696E6974);
    EXPECT_EQ(StateMachine::k_quit, 0x71756974);
    EXPECT_EQ(StateMachine::k_push, 0x70757368);
    EXPECT_EQ(StateMachine::k_back, 0x6261636B);
}

// The callback pushes and pops enough states to move the stack's storage, and removes a state the
// walk had skipped: that state must not be told quit twice, and nothing may be read from storage
// the stack gave up (ASan).
TEST(StateMachineTest, ACallbackReshapingTheStackDuringCommand) {
    Recorder recorder;
    StateMachine machine(A);
    record_reserved(machine, recorder);
    machine.push(B);
    machine.on(A, T) = [&](const std::vector<std::string>&) {
        recorder.events.push_back("A.T");
        // Popping B logs "B.quit A.back" while the walk in command is still running.
        machine.pop();  // B, which the walk skipped
        // The ids from 1000 have no callbacks, so only the first push (A.push) and the last pop
        // (A.back) are logged. The 200 pushes are enough to make the stack move its storage.
        for (int32_t id = 1000; id < 1200; ++id) machine.push(id);
        for (int i = 0; i < 200; ++i) machine.pop();
        // Pushing C then D and popping D logs "A.push C.init C.push D.init D.quit C.back".
        machine.push(C);
        machine.push(D);
        machine.pop();
    };
    recorder.events.clear();
    // Returns true because A took T. B, already removed by the callback, must not get a second
    // quit, and C, pushed during the walk, stays above A.
    EXPECT_TRUE(machine.command(T));
    EXPECT_EQ(recorder.text(), "A.T B.quit A.back A.push A.back A.push C.init C.push D.init D.quit C.back");
    EXPECT_EQ(ids(machine), (std::vector<int32_t>{A, C}));
    EXPECT_EQ(machine.current_trigger().id, T);
}

// Show and hide as the off-screen guidance drives them: each callback replaces its own state, the
// top, in place while the walk is on it; repeated verdicts call nothing.
TEST(StateMachineTest, TwoStatesThatSetEachOtherCallOncePerChange) {
    constexpr int32_t show = 11, hide = 12;
    std::vector<int32_t> entered;
    // Starting from k_null with no callbacks, set(hide) leaves hide alone on the stack.
    StateMachine machine(StateMachine::k_null);
    machine.set(hide);
    machine.on(hide, show) = [&](const std::vector<std::string>&) {
        entered.push_back(show);
        machine.set(show);
    };
    machine.on(show, hide) = [&](const std::vector<std::string>&) {
        entered.push_back(hide);
        machine.set(hide);
    };
    const struct {
        int32_t event;
        bool taken;
        int32_t top;
    } steps[] = {{hide, false, hide}, {show, true, show}, {show, false, show}, {hide, true, hide}, {hide, false, hide}};
    for (const auto& step : steps) {
        EXPECT_EQ(machine.command(step.event), step.taken);
        EXPECT_EQ(machine.top().id, step.top);
    }
    // Five verdicts cause exactly two callback runs, one for each real change.
    EXPECT_EQ(entered, (std::vector<int32_t>{show, hide}));
}

}  // namespace
}  // namespace ae::test
