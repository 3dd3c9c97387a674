// The local-contrast map of the skin graph: the squared, amplified difference between the
// down-scaled frame (input 0) and its blurred copy (input 1). Flat skin reads near 0, edges and
// features near 1, so the merge pass smooths the one and spares the other.
#pragma once

#include "engine/filter_framework/filter.h"

class HighpassFilter : public ae::Filter {
public:
    static HighpassFilter* create();
    bool init();

    HighpassFilter() = default;
    ~HighpassFilter() override = default;
};
