// tinygltf's own code, for a build that has no tinygltf library to link (the
// web page's): Debian's header-only tiny_gltf.h, compiled once here.  Only
// models are written, so nothing of stb's image code is wanted.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
