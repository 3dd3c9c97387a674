/*
 * Keeps a target's input textures by index, each slot holding one reference taken with retain and
 * given back with release, plus a set of callbacks from the sources feeding it. A frame fills
 * slots through set_input_texture_object until is_prepared holds; update then drops the non-sticky
 * textures and calls every callback.
 */
#include "engine/filter_framework/target.h"

#include "engine/filter_framework/source.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

Target::Target(int input_count) : _input_count(input_count) {}

Target::~Target() {
    for (auto& entry : _input_textures) {
        if (entry.second.texture) entry.second.texture->release(true);
    }
    _input_textures.clear();
    _on_updated_callbacks.clear();
}

void Target::set_input_texture_object(TextureObject* texture, RotationMode rotation, int index) {
    set_input_texture_object(texture, false, rotation, index);
}

void Target::set_input_texture_object(TextureObject* texture, bool sticky, RotationMode rotation, int index) {
    // operator[] makes a default entry for an unseen index, so even a null texture adds an entry.
    InputTextureObjectInfo& input = _input_textures[index];
    // The new texture is retained before the old one goes: when both are the same object held only
    // here, releasing first would file it in its pool while this slot still uses it.
    if (texture) texture->retain();
    if (input.texture) input.texture->release(true);
    input.texture = texture;
    input.rotation = rotation;
    input.index = index;
    input.sticky = sticky;
}

void Target::on_size_changed(int width, int height) {
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
}

bool Target::is_prepared() const {
    int present = 0;
    for (const auto& entry : _input_textures) {
        // Any index counts, not just those below the input count: with an input count of 2,
        // entries {0: texture, 1: sticky with no texture} give 2 and the target is prepared.
        if (entry.second.sticky || entry.second.texture) ++present;
    }
    return present >= _input_count;
}

void Target::un_prepare() {
    for (auto& entry : _input_textures) {
        InputTextureObjectInfo& input = entry.second;
        if (input.sticky || !input.texture) continue;
        TextureObject* texture = input.texture;
        // The slot is nulled first, so it never points at a texture this target no longer holds a
        // reference for.
        input.texture = nullptr;
        texture->release(true);
    }
}

void Target::update(long long pts) {
    un_prepare();
    notify_updated();
}

// The set ignores a second add of the same callback, so this counts distinct callbacks.
int Target::get_next_available_texture_index() const { return static_cast<int>(_on_updated_callbacks.size()); }

void Target::add_on_updated_callback(OnUpdatedCallback* callback) {
    if (callback) _on_updated_callbacks.insert(callback);
}

void Target::remove_on_updated_callback(OnUpdatedCallback* callback) {
    if (callback) _on_updated_callbacks.erase(callback);
}

void Target::notify_updated() {
    for (OnUpdatedCallback* callback : _on_updated_callbacks) callback->on_updated();
}

}  // namespace ae
