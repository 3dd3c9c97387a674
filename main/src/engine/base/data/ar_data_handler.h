// The objects through which an application's algorithm data reaches its scripts.
#pragma once

#include "engine/base/bridge/map_data.h"
#include "engine/base/data/algo_handle.h"

namespace ae {

class ARBaseDataHandler {
public:
    virtual ~ARBaseDataHandler() = default;

    // Dispatches a non-empty map inside the engine as message 1902, which the script message
    // handler passes on to the scripts.
    void send_data_to_lua(MapData* data);
};

class ARDataHandler : public ARBaseDataHandler {
public:
    // The record as script data: its fields by name, and the addresses of its buffers as handle
    // texts. Empty for a null record or a type of 0 or less.
    static MapData algo_handle_to_map_data(const AlgoHandle* handle);
};

}  // namespace ae
