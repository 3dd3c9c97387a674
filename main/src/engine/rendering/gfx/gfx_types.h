// Value types of the render-device layer: typed 16-bit handles, memory blocks, formats and the
// flag words that textures, samplers, buffers, clears and draw states are described with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

constexpr uint16_t k_invalid_handle = 0xFFFF;

// Each resource kind has its own handle type so that a texture cannot be passed where a buffer
// is expected; 0xFFFF is never a live handle.
#define GFX_HANDLE(name)                    \
    struct name {                           \
        uint16_t idx = k_invalid_handle;    \
    };                                      \
    inline bool is_valid(name handle) { return handle.idx != k_invalid_handle; }

GFX_HANDLE(TextureHandle)
GFX_HANDLE(FrameBufferHandle)
GFX_HANDLE(VertexBufferHandle)
GFX_HANDLE(IndexBufferHandle)
GFX_HANDLE(DynamicVertexBufferHandle)
GFX_HANDLE(DynamicIndexBufferHandle)
GFX_HANDLE(UniformHandle)
GFX_HANDLE(ShaderHandle)
GFX_HANDLE(ProgramHandle)
#undef GFX_HANDLE

using ViewId = uint16_t;
constexpr ViewId k_max_views = 256;
constexpr uint8_t k_max_texture_stages = 16;
// A glTF primitive binds its position and up to 16 morph-target streams.
constexpr uint8_t k_max_vertex_streams = 18;

// Called once when the layer no longer needs the bytes of a block made by make_ref.
using ReleaseFn = void (*)(void* data, void* user);

// Bytes handed to a create or update call. The layer owns the block from that call on and
// releases it exactly once, after the work that reads it ran or was dropped.
struct Memory {
    uint8_t* data;
    uint32_t size;
};

// Heap interface of the image reader.
class AllocatorI {
public:
    virtual ~AllocatorI() = default;
    virtual void* alloc(size_t size) = 0;
    virtual void free(void* data) = 0;
};

class DefaultAllocator : public AllocatorI {
public:
    void* alloc(size_t size) override;
    void free(void* data) override;
};

struct TextureFormat {
    enum Enum : uint32_t {
        R8 = 50,
        RG8,
        RGB8,
        R16,
        RG16,
        RGBA16,
        R16F,
        RG16F,
        RGBA16F,
        R32F,
        RG32F,
        RGBA8,  // 61: the number stored descriptions carry for RGBA8
        RGBA32F,
        D24,
        D32,
        Count,
    };
};

struct UniformType {
    enum Enum : uint8_t {
        Sampler = 0,
        Vec4 = 2,
        Mat3 = 3,
        Mat4 = 4,
    };
};

// Floats one element of a uniform holds: what callers write and what the layer stores alike.
constexpr uint16_t uniform_element_floats(UniformType::Enum type) {
    return type == UniformType::Mat4 ? 16 : type == UniformType::Mat3 ? 9 : 4;
}

struct Attrib {
    enum Enum : uint8_t {
        Position,
        Normal,
        Tangent,
        Bitangent,
        Color0,
        Color1,
        Color2,
        Color3,
        Indices,
        Weight,
        TexCoord0,
        TexCoord1,
        TexCoord2,
        TexCoord3,
        TexCoord4,
        TexCoord5,
        TexCoord6,
        TexCoord7,
        MorphTarget0,
        MorphTarget15 = MorphTarget0 + 15,
        Count,
    };
};

struct AttribType {
    enum Enum : uint8_t {
        Uint8,
        Int16,
        Float,
        Count,
    };
};

// Texture and sampler flags.
constexpr uint32_t SAMPLER_U_MIRROR = 0x1;
constexpr uint32_t SAMPLER_U_CLAMP = 0x2;
constexpr uint32_t SAMPLER_U_BORDER = 0x3;
constexpr uint32_t SAMPLER_U_SHIFT = 0;
constexpr uint32_t SAMPLER_V_MIRROR = 0x4;
constexpr uint32_t SAMPLER_V_CLAMP = 0x8;
constexpr uint32_t SAMPLER_V_BORDER = 0xC;
constexpr uint32_t SAMPLER_V_SHIFT = 2;
constexpr uint32_t SAMPLER_W_MIRROR = 0x10;
constexpr uint32_t SAMPLER_W_CLAMP = 0x20;
constexpr uint32_t SAMPLER_W_BORDER = 0x30;
constexpr uint32_t SAMPLER_W_SHIFT = 4;
constexpr uint32_t SAMPLER_MIN_POINT = 0x40;
constexpr uint32_t SAMPLER_MIN_ANISOTROPIC = 0x80;
constexpr uint32_t SAMPLER_MAG_POINT = 0x100;
constexpr uint32_t SAMPLER_MAG_ANISOTROPIC = 0x200;
constexpr uint32_t SAMPLER_MIP_POINT = 0x400;
constexpr uint32_t TEXTURE_RT = 0x1000;
constexpr uint32_t SAMPLER_COMPARE_LESS = 0x10000;
constexpr uint32_t SAMPLER_COMPARE_LEQUAL = 0x20000;
constexpr uint32_t SAMPLER_COMPARE_SHIFT = 16;
constexpr uint32_t SAMPLER_COMPARE_MASK = 0xF0000;
// Passed to set_texture: the texture's own sampler flags apply.
constexpr uint32_t SAMPLER_FROM_TEXTURE = UINT32_MAX;

// Buffer flags.
constexpr uint16_t BUFFER_NONE = 0;
constexpr uint16_t BUFFER_INDEX32 = 0x1000;

// Clear flags.
constexpr uint16_t CLEAR_COLOR = 0x1;
constexpr uint16_t CLEAR_DEPTH = 0x2;
constexpr uint16_t CLEAR_STENCIL = 0x4;

// Draw state bits: channel writes, depth test, blending, culling, primitive and multisampling.
constexpr uint64_t STATE_WRITE_R = 0x1;
constexpr uint64_t STATE_WRITE_G = 0x2;
constexpr uint64_t STATE_WRITE_B = 0x4;
constexpr uint64_t STATE_WRITE_A = 0x8;
constexpr uint64_t STATE_WRITE_RGB = STATE_WRITE_R | STATE_WRITE_G | STATE_WRITE_B;
constexpr uint64_t STATE_DEPTH_TEST_LESS = 0x10;
constexpr uint64_t STATE_DEPTH_TEST_LEQUAL = 0x20;
constexpr uint64_t STATE_DEPTH_TEST_EQUAL = 0x30;
constexpr uint64_t STATE_DEPTH_TEST_GEQUAL = 0x40;
constexpr uint64_t STATE_DEPTH_TEST_GREATER = 0x50;
constexpr uint64_t STATE_DEPTH_TEST_NOTEQUAL = 0x60;
constexpr uint64_t STATE_DEPTH_TEST_NEVER = 0x70;
constexpr uint64_t STATE_DEPTH_TEST_ALWAYS = 0x80;
constexpr uint64_t STATE_DEPTH_TEST_MASK = 0xF0;
constexpr uint64_t STATE_DEPTH_TEST_SHIFT = 4;
// Blend factors, four bits each: source colour at bit 12, destination colour at 16, source alpha
// at 20, destination alpha at 24; 0 in all four is no blending.
constexpr uint64_t STATE_BLEND_ZERO = 0x1000;
constexpr uint64_t STATE_BLEND_ONE = 0x2000;
constexpr uint64_t STATE_BLEND_SRC_COLOR = 0x3000;
constexpr uint64_t STATE_BLEND_INV_SRC_COLOR = 0x4000;
constexpr uint64_t STATE_BLEND_SRC_ALPHA = 0x5000;
constexpr uint64_t STATE_BLEND_INV_SRC_ALPHA = 0x6000;
constexpr uint64_t STATE_BLEND_DST_ALPHA = 0x7000;
constexpr uint64_t STATE_BLEND_INV_DST_ALPHA = 0x8000;
constexpr uint64_t STATE_BLEND_DST_COLOR = 0x9000;
constexpr uint64_t STATE_BLEND_INV_DST_COLOR = 0xA000;
constexpr uint64_t STATE_BLEND_SRC_ALPHA_SAT = 0xB000;
constexpr uint64_t STATE_BLEND_FACTOR = 0xC000;
constexpr uint64_t STATE_BLEND_INV_FACTOR = 0xD000;
constexpr uint64_t STATE_BLEND_SHIFT = 12;
constexpr uint64_t STATE_BLEND_MASK = 0x0FFFF000;
// Blend equations, three bits for colour at bit 28 and three for alpha at bit 31; 0 adds.
constexpr uint64_t STATE_BLEND_EQUATION_SUB = 0x10000000;
constexpr uint64_t STATE_BLEND_EQUATION_REVSUB = 0x20000000;
constexpr uint64_t STATE_BLEND_EQUATION_MIN = 0x30000000;
constexpr uint64_t STATE_BLEND_EQUATION_MAX = 0x40000000;
constexpr uint64_t STATE_BLEND_EQUATION_SHIFT = 28;
constexpr uint64_t STATE_BLEND_EQUATION_MASK = 0x00000003F0000000ull;
// Marks a draw whose blending reads what was drawn before it: with a last-draw target set, the
// target receives a copy of the frame buffer before the draw.
constexpr uint64_t STATE_BLEND_INDEPENDENT = 0x0000000400000000ull;
constexpr uint64_t STATE_CULL_CW = 0x0000001000000000ull;
constexpr uint64_t STATE_CULL_CCW = 0x0000002000000000ull;
constexpr uint64_t STATE_WRITE_Z = 0x0000004000000000ull;
constexpr uint64_t STATE_PT_TRISTRIP = 0x0001000000000000ull;
constexpr uint64_t STATE_PT_LINES = 0x0002000000000000ull;
constexpr uint64_t STATE_PT_LINESTRIP = 0x0003000000000000ull;
constexpr uint64_t STATE_PT_POINTS = 0x0004000000000000ull;
constexpr uint64_t STATE_PT_MASK = 0x0007000000000000ull;
constexpr uint64_t STATE_MSAA = 0x0100000000000000ull;

// Same factors for colour and alpha.
constexpr uint64_t state_blend_func(uint64_t src, uint64_t dst) {
    return ((src | (dst << 4)) | ((src | (dst << 4)) << 8));
}
constexpr uint64_t state_blend_func_separate(uint64_t src_rgb, uint64_t dst_rgb, uint64_t src_alpha, uint64_t dst_alpha) {
    return src_rgb | (dst_rgb << 4) | (src_alpha << 8) | (dst_alpha << 12);
}
constexpr uint64_t STATE_BLEND_ALPHA = state_blend_func(STATE_BLEND_SRC_ALPHA, STATE_BLEND_INV_SRC_ALPHA);
constexpr uint64_t STATE_BLEND_ADD = state_blend_func(STATE_BLEND_ONE, STATE_BLEND_ONE);
constexpr uint64_t STATE_DEFAULT =
    STATE_WRITE_RGB | STATE_WRITE_A | STATE_WRITE_Z | STATE_DEPTH_TEST_LESS | STATE_CULL_CW | STATE_MSAA;

// Reset flags: multisampling of the back buffer, resolved into it at the end of each frame.
constexpr uint32_t RESET_NONE = 0;
constexpr uint32_t RESET_MSAA_X2 = 0x10;
constexpr uint32_t RESET_MSAA_X4 = 0x20;
constexpr uint32_t RESET_MSAA_X8 = 0x30;
constexpr uint32_t RESET_MSAA_X16 = 0x40;
constexpr uint32_t RESET_MSAA_MASK = 0x70;
constexpr uint32_t RESET_MSAA_SHIFT = 4;

// The GL name set_back_buffer takes for "no back buffer yet".
constexpr uint16_t k_no_back_buffer = 0xFFFF;

struct ViewMode {
    enum Enum : uint8_t {
        Default,     // draws of one program together, each program's draws in submission order
        Sequential,  // submission order
    };
};

struct Access {
    enum Enum : uint8_t { Read, Write, ReadWrite };
};

struct Caps {
    bool origin_bottom_left;  // GL reads textures and frame buffers bottom row first
};

}  // namespace gfx
