// The world of entities and scenes the 3D engine holds. Until the entity-component world is built
// this holds only its name; loading world data is refused.
#pragma once

#include <string>
#include <vector>

namespace ae {

class ARWorld {
public:
    ARWorld() = default;
    virtual ~ARWorld() = default;
    ARWorld(const ARWorld&) = delete;
    ARWorld& operator=(const ARWorld&) = delete;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    // Flag 1 selects JSON. Returns whether the data was read.
    virtual bool load(const std::vector<char>& data, int flag);

private:
    std::string _name;
};

}  // namespace ae
