// The image writer that makes the reader's fixtures in memory.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
