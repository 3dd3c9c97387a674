/*
 * A single process-wide host pointer, atomic so a load that reads it while the runtime installs or
 * removes it sees one whole pointer.
 */
#include "engine/loader/loader_host.h"

#include <atomic>

namespace ae {
namespace {

std::atomic<LoaderHost*> g_loader_host{nullptr};

}  // namespace

LoaderHost* get_loader_host() { return g_loader_host.load(); }

void set_loader_host(LoaderHost* host) { g_loader_host.store(host); }

bool current_load_cancelled() {
    LoaderHost* host = get_loader_host();
    return host && host->current_load_cancelled();
}

}  // namespace ae
