// The per-frame lists that cameras, lights and meshes submit to. Emptied at the start of each
// frame with its storage kept, so that a steady scene does not reallocate every frame.
#pragma once

#include <memory>
#include <vector>

namespace ae {

struct RenderItem {
    virtual ~RenderItem() = default;
};

class RenderQueue {
public:
    void submit(std::shared_ptr<RenderItem> item) { _items.push_back(std::move(item)); }
    // Releases the entries' references; keeps the storage.
    void clear() { _items.clear(); }
    void set_size(int width, int height) {
        _width = width;
        _height = height;
    }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    size_t size() const { return _items.size(); }

private:
    std::vector<std::shared_ptr<RenderItem>> _items;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae
