// The whole makeup filter on the synthetic face: the fixture's frame as both inputs, one update,
// and the output read back row 0 first, like the layer tests' frames.
#pragma once

#include <string>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"
#include "makeup_fixture.h"
#include "support/test_support.h"

namespace ae::test {

// Public, so that tables of cases can reach the helpers through the test object.
class BeautyMakeupFilterTest : public MakeupGLTest {
public:
    void TearDown() override;

    // Render thread. The filter lives until the test ends.
    BeautyMakeupFilter& make_filter();
    // Render thread: one frame through the filter; `same_output` tells whether the output was input 0.
    std::vector<uint8_t> run(BeautyMakeupFilter& filter, long long pts = 1, bool* same_output = nullptr);

    template <typename T>
    bool set(BeautyMakeupFilter& filter, const std::string& key, T value) {
        return filter.get_property_helper()->set_property(key, value);
    }
    bool set(BeautyMakeupFilter& filter, const std::string& key, const char* value) {
        std::string text = value;
        return filter.get_property_helper()->set_property(key, text);
    }
    // A PNG of one colour in the test's folder; its path.
    std::string png(const std::string& name, const Colour& colour, int width = 4, int height = 4) const;
    // Sequence frames `indices` named relative_prefix + "%.5d.png", each of its own grey; the
    // prefix's full path.
    std::string frames(const std::string& relative_prefix, std::initializer_list<int> indices) const;
    // The same frames inside the folder `name`; the folder's path, which a layer's sequence path names.
    std::string sequence_folder(const std::string& name, std::initializer_list<int> indices) const {
        const std::string prefix = frames(name + "/", indices);
        return prefix.substr(0, prefix.size() - 1);
    }
    // Every layer off but those listed.
    void only(BeautyMakeupFilter& filter, std::initializer_list<int> keys);

    static Mesh mesh_of(int type);

    TempDir folder;

private:
    std::vector<BeautyMakeupFilter*> _filters;
};

}  // namespace ae::test
