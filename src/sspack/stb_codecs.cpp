// The stb codecs' implementations, compiled here alone with their warnings silenced
// (CMakeLists.txt): decoding JPEG, PNG, BMP and GIF from memory within the decode budget, scaling,
// and writing baseline JPEG.
#include "decode_budget.h"

#define STBI_MALLOC(size) sspack::budgetMalloc(size)
#define STBI_REALLOC(pointer, size) sspack::budgetRealloc(pointer, size)
#define STBI_FREE(pointer) sspack::budgetFree(pointer)
#define STB_IMAGE_IMPLEMENTATION
#include "stb_config.h"
#include <stb/stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
