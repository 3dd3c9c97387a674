// What a scene load reports as it goes: ten steps, each with an int, turned into a rising
// percentage unless a status callback takes the reports itself.
#pragma once

#include <functional>

namespace ae {

enum class LoadingStatus : int {
    load_started = 1,
    common_config_done = 2,
    scene_file_read = 3,
    scene_file_parsed = 4,
    scene_settings_done = 5,
    node_list_found = 6,
    nodes_begin = 7,        // the int: total weight of the nodes built now
    node_built = 8,         // the int: the node's type weight
    nodes_done = 9,         // the int: the weight of the subtrees built
    load_finished = 10,
};

struct LoadingProgress {
    int percent = 0;
    int denominator = 1;
    int total = 0;
    std::function<void(int)> callback;

    // New percent for the report; the callback hears it only when it rose.
    void report(LoadingStatus status, int value);
};

}  // namespace ae
