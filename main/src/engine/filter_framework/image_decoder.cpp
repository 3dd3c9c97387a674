// libkiln carries the one compiled copy of the image decoder: its filters decode ".png" properties
// with it, and libstratum calls the same exported stbi_* functions instead of linking a second copy.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
