#include "engine/image-proc/filter_mgr/filter_group.h"

#include <algorithm>
#include <new>

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

FilterGroup* FilterGroup::create() { return create_initialised_filter<FilterGroup>(); }

FilterGroup* FilterGroup::create(const std::vector<Filter*>& filters) {
    auto* group = new (std::nothrow) FilterGroup();
    if (group) group->set_filters(filters);
    return group;
}

FilterGroup::~FilterGroup() { release_all_filters(); }

bool FilterGroup::init() {
    register_property("is_enable", 1, "enable this filter or not", [this](int& value) { set_is_enable(value); });
    return true;
}

Filter* FilterGroup::get_chain_end(Filter* filter) {
    Filter* end = filter;
    while (end && !end->get_targets().empty()) {
        auto* next = dynamic_cast<Filter*>(end->get_targets().begin()->first);
        if (!next) break;
        end = next;
    }
    return end;
}

void FilterGroup::add_filter(Filter* filter) {
    if (!filter || has_filter(filter)) return;
    _filters.push_back(filter);
    filter->add_on_updated_callback(this);
    filter->retain();
    _terminal_filter = get_chain_end(filter);
}

// Every child reports back to the group, however the list was given: a group that did not hear
// from its children would hold its input for ever and never tell its source.
void FilterGroup::set_filters(const std::vector<Filter*>& filters) {
    if (filters.empty() || &filters == &_filters) return;
    const std::vector<Filter*> children = filters;
    release_all_filters();
    for (Filter* filter : children) add_filter(filter);
}

// A child may outlive the group (the chain or the pipeline holds it too), so it must stop
// calling back into the group.
void FilterGroup::_drop(Filter* filter) {
    filter->remove_on_updated_callback(this);
    filter->release();
}

void FilterGroup::remove_filter(Filter* filter) {
    auto found = std::find(_filters.begin(), _filters.end(), filter);
    if (found == _filters.end()) return;
    _filters.erase(found);
    _drop(filter);
}

void FilterGroup::release_all_filters() {
    std::vector<Filter*> children;
    children.swap(_filters);
    for (Filter* filter : children) _drop(filter);
}

bool FilterGroup::has_filter(Filter* filter) const {
    return std::find(_filters.begin(), _filters.end(), filter) != _filters.end();
}

Source* FilterGroup::add_target(Target* target) {
    return _terminal_filter ? _terminal_filter->add_target(target) : nullptr;
}

Source* FilterGroup::add_target(Target* target, int index) {
    return _terminal_filter ? _terminal_filter->add_target(target, index) : nullptr;
}

void FilterGroup::remove_target(Target* target) {
    if (_terminal_filter) _terminal_filter->remove_target(target);
}

void FilterGroup::remove_all_targets() {
    if (_terminal_filter) _terminal_filter->remove_all_targets();
}

bool FilterGroup::has_target(const Target* target) { return _terminal_filter && _terminal_filter->has_target(target); }

// Without a terminal filter: the group's own map, which stays empty since targets never land there.
std::map<Target*, int>& FilterGroup::get_targets() {
    return _terminal_filter ? _terminal_filter->get_targets() : Filter::get_targets();
}

void FilterGroup::update_targets(long long pts) {
    if (_terminal_filter) _terminal_filter->update_targets(pts);
}

void FilterGroup::set_input_texture_object(TextureObject* texture, RotationMode rotation, int index) {
    for (Filter* filter : _filters) filter->set_input_texture_object(texture, rotation, index);
    set_texture_object(texture, ROTATION_NONE);
}

void FilterGroup::update(long long pts) {
    if (_is_enable) {
        _pending_target_updates = static_cast<int>(_filters.size());
        // A child fed by another child runs inside that child's frame step and is no longer
        // prepared when the loop reaches it, so each child runs once.
        for (Filter* filter : std::vector<Filter*>(_filters)) {
            if (filter->is_prepared()) filter->update(pts);
        }
    } else if (_terminal_filter) {
        _pending_target_updates = 1;
        _terminal_filter->set_input_texture_object(_texture_object, _texture_rotation, 0);
        _terminal_filter->update(pts);
    }
}

void FilterGroup::on_updated() {
    if (--_pending_target_updates != 0) return;
    notify_updated();
    release_texture_object(true);
}

void FilterGroup::set_is_enable(int value) {
    _is_enable = value != 0;
    if (!_terminal_filter) return;
    // A terminal filter without a program has no "is_enable" property; it is switched directly.
    if (!_terminal_filter->get_property_helper()->set_property("is_enable", value)) _terminal_filter->set_is_enable(value);
}

}  // namespace ae
