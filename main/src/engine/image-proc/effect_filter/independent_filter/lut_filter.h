// Recolours the frame through a 3D colour table (layout in lut_lookup.h), mixed with the input by
// an intensity. It keeps two tables, the case's (from a path of the running case) and the global
// one (a path, or raw RGBA bytes from the application); the most recent choice decides which one
// is drawn, and a table is drawn only once it holds an image.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "engine/filter_framework/filter.h"

namespace ae {

class LUTFilter : public Filter {
public:
    // Null when the program set-up fails. Without `allow_fb_fetch` the filter always reads its
    // input from a texture, even where the GPU could read the framebuffer in place.
    static LUTFilter* create(bool allow_fb_fetch = true);
    explicit LUTFilter(bool allow_fb_fetch = true);
    ~LUTFilter() override;

    bool init();
    // Binds the chosen table as input 1 with its size and intensity; without one the shader
    // passes the input through.
    void prepare_textures() override;

    // Clamped to [0, 1].
    void set_intensity(float value);
    void set_global_intensity(float value);
    void disable_case_lut();
    // The size the next byte upload is read as; the table drawn keeps its own until that upload.
    void set_texture_width(float value);
    void set_texture_height(float value);
    // Each makes its table the one drawn once the image decodes; a path that does not decode
    // changes nothing (the table in force stays).
    bool load_case_lut(const std::string& path);
    bool load_global_lut(const std::string& path);
    // `length` bytes of RGBA rows of the set texture width and height. Refused, logged, with
    // nothing changed, when the size is below 1 x 1 or the bytes are fewer than it needs.
    bool upload_global_lut_pixels(const unsigned char* bytes, size_t length);

    float get_intensity() const { return _case.intensity; }
    float get_global_intensity() const { return _global.intensity; }
    float get_case_dimension() const { return _case.dimension; }
    float get_global_dimension() const { return _global.dimension; }
    TextureObject* get_case_texture() const { return _case.texture; }
    TextureObject* get_global_texture() const { return _global.texture; }
    bool is_fb_fetch() const { return _is_fb_fetch; }

private:
    struct Table {
        float intensity = 0;
        bool on = false;
        float width = 512;
        float height = 512;
        float dimension = 64;
        TextureObject* texture = nullptr;
        // A table is drawn only with an image of at least 1 x 1: the lookup divides by its size.
        bool usable() const;
    };

    bool _load(Table& table, const std::string& path);
    void _register_properties();
    void _upload_uniforms(float intensity, const Table* table);

    bool _allow_fb_fetch;
    int _intensity_location = -1;
    int _width_location = -1;
    int _height_location = -1;
    int _dimension_location = -1;
    // Setters run on the thread that applies property updates, drawing on the render thread.
    std::mutex _tables_mutex;
    Table _case;
    Table _global;
    float _upload_width = 512;
    float _upload_height = 512;
};

}  // namespace ae
