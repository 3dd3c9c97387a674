// Skin smoothing, whitening and sharpening as one group. Skin types 0 and 1 build the guided graph
// (a guided-filter pass on a down-scaled copy, whose coefficients the merge pass applies to the
// full frame, then the face cover); 2 and more build the complex graph (face cover first, then a
// Gaussian or box blur, a high-pass and variance map and a landmark face mask feeding the merge
// pass). The type comes from the configuration; one GPU always gets the Gaussian graph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image-proc/filter_mgr/filter_group.h"

class HighpassFilter;
class FaceMaskFilter;
class MergeFilter;

namespace ae {

class FaceCoverFilter;
class Tex2DFilter;

class SkinFilter : public FilterGroup {
public:
    // The GPU whose driver needs the Gaussian graph.
    static constexpr const char* kGaussianOnlyGpu = "Qualcomm Adreno (TM) 330";

    static SkinFilter* create();
    SkinFilter();
    ~SkinFilter() override;

    // False when a stage cannot be made: the graph needs every stage its skin type lists.
    bool init() override;

    void set_smooth_intensity(float value);
    void set_white_intensity(float value);
    void set_sharpness_intensity(float value);
    // Moves a filter first built with type 2 or more between types 1 and 2; anything else does
    // nothing. False when a stage of the new graph cannot be made.
    bool switch_skin_type(int type);

    int get_skin_type() const { return _skin_type; }
    Filter* get_head_copy() const { return _head_copy; }
    Filter* get_smoother() const { return _smoother; }
    Filter* get_second_guided() const { return _second_guided; }
    Filter* get_half_copy() const { return _half_copy; }
    HighpassFilter* get_highpass() const { return _highpass; }
    FaceMaskFilter* get_face_mask() const { return _face_mask; }
    MergeFilter* get_merge() const { return _merge; }
    FaceCoverFilter* get_face_cover() const { return _face_cover; }

private:
    bool _create_filters();
    bool _create_smoother();
    bool _create_merge();
    void _connect_filters();
    void _disconnect_filters();
    void _register_properties();
    void _register_face_cover_properties();
    void _configure_mask_properties();
    // The kept look-up bytes and images into the current merge pass.
    void _reload_merge_textures();
    bool _complex() const { return _skin_type >= 2; }

    Filter* _head_copy = nullptr;
    Filter* _smoother = nullptr;
    HighpassFilter* _highpass = nullptr;
    Filter* _variance_blur = nullptr;
    FaceMaskFilter* _face_mask = nullptr;
    MergeFilter* _merge = nullptr;
    FaceCoverFilter* _face_cover = nullptr;
    Filter* _full_copy = nullptr;
    Filter* _half_copy = nullptr;
    Filter* _second_guided = nullptr;

    float _smooth = 0.0f;
    float _white = 0.0f;  // already times the white factor
    float _sharpness = 0.0f;
    int _skin_type;
    int _whiten_type;
    int _built_type;
    float _white_factor = 1.0f;
    bool _mask_properties_registered = false;
    float _default_smooth_mask_value = 0.5f;
    float _default_whiten_mask_value = 0.5f;
    int _use_face_mask_to_smooth = 1;
    int _use_face_mask_to_whiten = 1;
    // The last image paths, loaded again into a rebuilt merge pass.
    std::string _lut_path;
    std::string _gray_path;
    std::string _skin_path;
    // The size look-up bytes are read as, kept apart from the size of whichever table is drawn.
    float _lut_upload_width = 512.0f;
    float _lut_upload_height = 512.0f;
    // An owned copy: a rebuild uploads it again after the caller may have freed its bytes.
    std::vector<uint8_t> _lut_bytes;
};

}  // namespace ae
