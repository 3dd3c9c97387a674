/*
 * Turns statuses into a percentage: the fixed steps climb to 20, built nodes fill 20 to 99 by
 * weight, and the finish gives 100.
 */
#include "engine/loader/loading_progress.h"

#include <algorithm>

namespace ae {

void LoadingProgress::report(LoadingStatus status, int value) {
    int next = percent;
    switch (status) {
        case LoadingStatus::load_started:
            next = 5;
            break;
        case LoadingStatus::common_config_done:
            next = percent + 1;
            break;
        case LoadingStatus::scene_file_read:
            next = percent + 3;
            break;
        case LoadingStatus::scene_file_parsed:
            next = percent + 4;
            break;
        case LoadingStatus::scene_settings_done:
            next = percent + 2;
            break;
        case LoadingStatus::node_list_found:
            next = percent + 5;
            break;
        case LoadingStatus::nodes_begin:
            // A weightless list cannot divide by 0: node_built never follows it.
            denominator = std::max(value, 1);
            total = 0;
            // Reset to 20 silently, with no callback, even when the fixed steps ended elsewhere.
            percent = 20;
            return;
        case LoadingStatus::node_built:
        {
            total += value;
            // Capped in float: a batch may report more than the load announced.
            const float rate = float(total) * 80.0f / float(denominator) + 20.0f;
            next = rate >= 99.0f ? 99 : int(rate);
            break;
        }
        case LoadingStatus::nodes_done:
            next = 99;
            break;
        case LoadingStatus::load_finished:
            next = 100;
            break;
    }
    // A lower value still replaces percent (a repeated load_started drops it to 5), but it is not
    // announced.
    const bool rose = next > percent;
    percent = next;
    if (rose && callback) callback(percent);
}

}  // namespace ae
