// A filter made of child filters: one node to the pipeline, a chain inside. Every input of the
// group goes to every child; the group's output is that of its terminal filter (the end of the
// chain reached from the last child added), so the group's targets are the terminal filter's. The
// group keeps its input until every child has consumed it. Subclasses build the chain in init().
#pragma once

#include <vector>

#include "engine/filter_framework/filter.h"

namespace ae {

class FilterGroup : public Filter {
public:
    static FilterGroup* create();
    // A group of these children (see set_filters), without init().
    static FilterGroup* create(const std::vector<Filter*>& filters);
    ~FilterGroup() override;

    // Registers "is_enable"; subclasses call it first, then make and add their children.
    virtual bool init();

    // Adds a child once: the group holds a reference and hears when the child has consumed its
    // inputs. The terminal filter becomes the end of this child's chain as wired now.
    void add_filter(Filter* filter);
    // Replaces the children by these, in order; an empty list changes nothing.
    void set_filters(const std::vector<Filter*>& filters);
    // Drops a child; the terminal filter stays as it is.
    void remove_filter(Filter* filter);
    void release_all_filters();
    bool has_filter(Filter* filter) const;
    std::vector<Filter*> get_filters() const { return _filters; }
    // Follows the lowest-addressed target while it is a filter.
    static Filter* get_chain_end(Filter* filter);
    Filter* get_terminal_filter() const { return _terminal_filter; }

    // ---- the source side is the terminal filter's; without one there are no targets
    Source* add_target(Target* target) override;
    Source* add_target(Target* target, int index) override;
    void remove_target(Target* target) override;
    void remove_all_targets() override;
    bool has_target(const Target* target) override;
    std::map<Target*, int>& get_targets() override;
    void update_targets(long long pts) override;

    // ---- frame
    void set_input_texture_object(TextureObject* texture, RotationMode rotation, int index) override;
    using Filter::set_input_texture_object;
    // The group runs whenever its source updates it.
    bool is_prepared() const override { return true; }
    void update(long long pts) override;
    // Called by each child once it has consumed its inputs.
    void on_updated() override;
    // Disabled, the group passes its input through the terminal filter unchanged.
    void set_is_enable(int value) override;

protected:
    // For a graph whose output stage is not the end of the last child's first-target chain.
    void _set_terminal_filter(Filter* filter) { _terminal_filter = filter; }

private:
    void _drop(Filter* filter);

    std::vector<Filter*> _filters;
    Filter* _terminal_filter = nullptr;
};

}  // namespace ae
