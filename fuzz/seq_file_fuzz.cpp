// Feeds arbitrary bytes to the image-sequence reader as a container file and reads every frame
// it admits (and an index it must refuse); the sanitizers report any access outside the buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/assets/seq_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/seq_file_fuzz_" + std::to_string(getpid()) + ".seq";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ae::io::SeqFile* seq = ae::io::seq_file_open(path);
    if (!seq) return 0;
    std::vector<char> frame(seq->frame_size);
    const uint32_t frames = seq->header.frame_count < 16 ? seq->header.frame_count : 16;
    for (uint32_t i = 0; i <= frames; ++i) ae::io::seq_file_read_frame(seq, static_cast<int>(i), frame.data());
    ae::io::seq_file_close(seq);
    return 0;
}
