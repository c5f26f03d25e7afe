// The stb decoder as sspack builds it, the same in every file that includes it: from memory only,
// the four formats that sspack takes, and messages meant for people.
#pragma once

#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_FAILURE_USERMSG
// No side of a picture sspack takes is longer; the pixel limit comes on top.
#define STBI_MAX_DIMENSIONS 65535
