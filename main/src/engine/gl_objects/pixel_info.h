// A pooled CPU buffer that receives a read-back frame, with the request's name and tag.
#pragma once

#include <string>

#include "engine/gl_objects/cacheable.h"

namespace ae {

class PixelInfo : public Cacheable {
public:
    struct Attributes final : Cacheable::Attributes {
        int rotation_mode = 0;
        int pixel_format = 2;  // read-back format code 0-8
        int texture_type = 0;  // the source's texture: 0 external OES, 1 2D
        // The rotation does not enter the key: a buffer of one format serves every rotation.
        PoolKey::Values _get_hash() const override;
    };
    static const Attributes _s_default_pixel_attributes;

    PixelInfo(int width, int height, Attributes* attributes);
    // Copies everything but the buffer: the copy has none.
    PixelInfo(const PixelInfo& other);
    PixelInfo& operator=(const PixelInfo&) = delete;
    ~PixelInfo() override;

    static PixelInfo* create(int width, int height, Cacheable::Attributes* attributes);
    // Bytes a buffer of that size and format code takes.
    static int frame_length(int width, int height, int pixel_format);

    using Ref::release;
    void release(bool to_pool);

    // Allocates a zero-filled buffer once; later calls keep the existing one.
    void alloc_pixel_buffer();
    unsigned char* get_frame_pixel();
    int get_frame_pixel_len() const { return _frame_pixel_len; }

    long long get_frame_time_stamp() const { return _frame_time_stamp; }
    void set_frame_time_stamp(long long time_stamp) { _frame_time_stamp = time_stamp; }
    int get_pixel_format() const { return _attributes->pixel_format; }
    int get_rotation_mode() const { return _attributes->rotation_mode; }
    int get_texture_type() const { return _attributes->texture_type; }

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    int get_tag() const { return _tag; }
    void set_tag(int tag) { _tag = tag; }

    Cacheable::Attributes* get_attributes() const override { return _attributes; }

private:
    long long _frame_time_stamp = 0;
    int _frame_pixel_len = 0;
    unsigned char* _frame_pixel = nullptr;
    Attributes* _attributes;
    std::string _name;
    int _tag = 0;
};

}  // namespace ae
