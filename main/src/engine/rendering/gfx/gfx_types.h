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
constexpr uint8_t k_max_vertex_streams = 8;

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

// Draw state bits this layer reads so far: channel writes, depth test, culling and primitive.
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
constexpr uint64_t STATE_CULL_CW = 0x0000001000000000ull;
constexpr uint64_t STATE_CULL_CCW = 0x0000002000000000ull;
constexpr uint64_t STATE_WRITE_Z = 0x0000004000000000ull;
constexpr uint64_t STATE_PT_TRISTRIP = 0x0001000000000000ull;
constexpr uint64_t STATE_PT_LINES = 0x0002000000000000ull;
constexpr uint64_t STATE_PT_LINESTRIP = 0x0003000000000000ull;
constexpr uint64_t STATE_PT_POINTS = 0x0004000000000000ull;
constexpr uint64_t STATE_PT_MASK = 0x0007000000000000ull;
constexpr uint64_t STATE_MSAA = 0x0100000000000000ull;
constexpr uint64_t STATE_DEFAULT =
    STATE_WRITE_RGB | STATE_WRITE_A | STATE_WRITE_Z | STATE_DEPTH_TEST_LESS | STATE_CULL_CW | STATE_MSAA;

}  // namespace gfx
