/*
 * Implements the source node. It keeps a map from each target to its input index, guarded by a
 * mutex, and one retained output texture with its rotation. Wiring retains a target and registers
 * the source as its on-updated callback, and detaching undoes both. The frame step runs through
 * `proceed` under the mutex. It sets the pending count, which `on_updated` lowers by one per call,
 * then hands texture, rotation and index to every target in map order and updates those now
 * prepared.
 */
#include "engine/filter_framework/source.h"

#include "engine/filter_framework/target.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

// The held texture goes back to the pool first, then every target is detached and released.
Source::~Source() {
    release_texture_object(true);
    _pending_target_updates = 0;
    _is_render = true;
    remove_all_targets();
}

void Source::on_updated() { --_pending_target_updates; }

// The index is the one the target reports as its next free input.
Source* Source::add_target(Target* target) {
    if (!target) return nullptr;
    return add_target(target, target->get_next_available_texture_index());
}

Source* Source::add_target(Target* target, int index) {
    if (!target) return nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // emplace leaves an existing entry untouched and returns false, so a repeated add neither
        // retains nor registers the callback a second time, and the first index stays.
        if (_targets.emplace(target, index).second) {
            target->retain();
            target->add_on_updated_callback(this);
        }
    }
    // The cast runs outside the lock; a target that is not also a Source gives null.
    return dynamic_cast<Source*>(target);
}

void Source::_detach(Target* target) {
    target->remove_on_updated_callback(this);
    target->release();
}

void Source::remove_target(Target* target) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto entry = _targets.find(target);
    // An unknown or already removed target is ignored, so removing twice releases only once.
    if (entry == _targets.end()) return;
    _targets.erase(entry);
    _detach(target);
}

void Source::remove_all_targets() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Emptied first: a target's last release may come back here through its own destructor.
    std::map<Target*, int> targets;
    targets.swap(_targets);
    // Each target gets one callback removal and one release, matching the single retain taken when
    // it was added.
    for (auto& entry : targets) _detach(entry.first);
}

// Unlocked like `get_targets`, so a target may ask during the frame step, which holds the mutex.
bool Source::has_target(const Target* target) {
    return _targets.count(const_cast<Target*>(target)) != 0;
}

// The caller gets the map itself, not a copy, and no lock is taken.
std::map<Target*, int>& Source::get_targets() { return _targets; }

void Source::set_texture_object(TextureObject* texture, RotationMode rotation) {
    // Setting the texture already held keeps its count: retaining it again would keep it out of
    // its pool for ever.
    if (texture != _texture_object) {
        if (texture) texture->retain();
        // The new texture is retained before the old one is released.
        if (_texture_object) _texture_object->release(true);
        _texture_object = texture;
    }
    // The rotation is set even when the texture is unchanged.
    _texture_rotation = rotation;
}

TextureObject* Source::get_texture_object() const { return _texture_object; }

void Source::release_texture_object(bool to_pool) {
    if (!_texture_object) return;
    TextureObject* texture = _texture_object;
    // The field is cleared before the release, so the source no longer points at a texture that
    // may have gone back to the pool.
    _texture_object = nullptr;
    texture->release(to_pool);
}

void Source::set_texture_scale(float x, float y) {
    _texture_scale[0] = x;
    _texture_scale[1] = y;
}

void Source::set_texture_rotation(RotationMode rotation) { _texture_rotation = rotation; }

void Source::update_targets(long long pts) {
    // Every target counts, prepared or not; with three targets the count starts at 3, and after
    // two `on_updated` calls 1 remains.
    _pending_target_updates = static_cast<int>(_targets.size());
    for (auto& entry : _targets) {
        Target* target = entry.first;
        // Every target receives the input even when it is not prepared, so a target with several
        // inputs collects them all before the one that completes it triggers update.
        target->set_input_texture_object(_texture_object, _texture_rotation, entry.second);
        if (target->is_prepared()) target->update(pts);
    }
}

bool Source::proceed(bool run, long long pts) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (run) update_targets(pts);
    // With `run` false only the lock is taken, and the result is true either way.
    return true;
}

int Source::get_rotated_texture_width() const {
    if (!_texture_object) return 0;
    // Example: a 1280×720 texture with code 1 reports width 720 and height 1280; without a texture
    // both are 0.
    return rotation_swaps_size(_texture_rotation) ? _texture_object->_height : _texture_object->_width;
}

int Source::get_rotated_texture_height() const {
    if (!_texture_object) return 0;
    return rotation_swaps_size(_texture_rotation) ? _texture_object->_width : _texture_object->_height;
}

}  // namespace ae
