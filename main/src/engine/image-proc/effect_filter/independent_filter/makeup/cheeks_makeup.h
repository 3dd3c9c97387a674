// The blush layer: multiplies the frame by its texture over the face, or shows a looping image
// sequence of its own (paced by the wall clock), alone or over a multiplied background image.
#pragma once

#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class CheeksMakeUp : public BaseMakeUp {
public:
    ~CheeksMakeUp() override;

    void init_program() override;

    // The sequence frame to show now, null while the sequence is empty.
    TextureObject* current_sequence_frame();
    // Gives the sequence and its background back to the pool; a count of 0 or more is kept as the
    // number of frames the next load reads.
    void reset_sequence(int count);
    // Milliseconds; values of 0 or less are ignored.
    void set_sequence_interval(int milliseconds);
    // Takes ownership; null or a texture already in the list is ignored.
    void add_sequence_frame(TextureObject* texture);
    int get_sequence_count() const { return _sequence_count; }
    int get_sequence_size() const { return static_cast<int>(_sequence.size()); }
    void set_sequence_background_texture(TextureObject* texture) { _sequence_background = texture; }
    TextureObject* get_sequence_background_texture() const { return _sequence_background; }

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    std::vector<TextureObject*> _sequence;
    TextureObject* _sequence_background = nullptr;
    int _sequence_count = 0;
    int _sequence_interval = 0;
    long long _sequence_time = 0;
    TextureObject* _current_frame = nullptr;
};

}  // namespace ae
