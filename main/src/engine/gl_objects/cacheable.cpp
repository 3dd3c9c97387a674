#include "engine/gl_objects/cacheable.h"

#include "engine/log/str_format.h"

namespace ae {

std::string Cacheable::pool_key(int width, int height, const Attributes& attributes) {
    return str_format("%.1dx%.1d-%s", width, height, attributes._get_hash().c_str());
}

}  // namespace ae
