// A 720x1280 RGBA read-back handed to Java (the renderer's pixelReadCallback on a Java renderer
// object, through the engine's receiver) against a bare glReadPixels of the same frame: the ratio
// is what the read chain, the direct buffer and the Java call cost on top of the read itself.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <jni.h>

#include <vector>

#include "ar_renderer_callbacks.h"
#include "bench_canvas.h"
#include "bench_jvm.h"
#include "bench_textures.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/pixel_readers.h"
#include "engine/log/constants.h"

extern "C" jboolean Java_com_vantrel_ar_lumivo_core_renderer_LMVRenderer_nativeContextInit(JNIEnv*, jobject, jlong,
                                                                                           jstring);

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// One VM for the process (a VM cannot be made again once destroyed), and one Java renderer whose
// set-up makes the render context and looks its callbacks up; null when either fails.
JNIEnv* java_renderer() {
    static JNIEnv* env = []() -> JNIEnv* {
        JNIEnv* made = ae::bench::java_vm_env(
            {"-Djava.class.path=" AE_BENCH_JAR, "-Dlumivo.lib.dir=" AE_BENCH_LIB_DIR});
        if (!made) return nullptr;
        jclass renderer_class = made->FindClass("com/vantrel/ar/lumivo/core/renderer/LMVRenderer");
        jmethodID constructor = renderer_class ? made->GetMethodID(renderer_class, "<init>", "()V") : nullptr;
        jobject renderer = constructor ? made->NewObject(renderer_class, constructor) : nullptr;
        if (!renderer) return nullptr;
        jstring version = made->NewStringUTF(ae::Constants::version.c_str());
        const bool ready =
            Java_com_vantrel_ar_lumivo_core_renderer_LMVRenderer_nativeContextInit(made, renderer, 0, version);
        return ready ? made : nullptr;
    }();
    return env;
}

void BM_ReadbackToJava(benchmark::State& state) {
    if (!java_renderer()) {
        state.SkipWithError("no Java VM or renderer");
        return;
    }
    ae::PixelReadFinished to_java;
    ae::bench::render_context()->run_sync([&] {
        ae::PixelInfo::Attributes attributes = ae::PixelInfo::_s_default_pixel_attributes;
        attributes.pixel_format = 0;
        attributes.texture_type = 1;
        auto* request = new ae::PixelInfo(kWidth, kHeight, &attributes);
        request->set_name("bench");
        ae::BasePixelReader* reader = ae::make_pixel_reader(request, &to_java);
        long long frames = 0;
        const double seconds = ae::bench::run_behind_source(state, reader, kWidth, kHeight, frames);
        {
            ae::TextureObject* frame = ae::bench::make_grey_texture(kWidth, kHeight);
            ae::bench::Canvas canvas(kWidth, kHeight);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame->get_texture(), 0);
            std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
            const double bare_seconds = ae::bench::seconds_of(frames, [&] {
                glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            });
            state.counters["ratio_to_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
            frame->release(false);
        }
        reader->release();
        request->release();
        ae::bench::purge_render_pools();
    });
}
BENCHMARK(BM_ReadbackToJava)->Unit(benchmark::kMillisecond);

}  // namespace
