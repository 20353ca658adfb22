// The CRT look computed on the CPU, term for term as host/pixels/crt.glsl computes it on
// the GPU (in double precision): what the window's and the page's pictures are held to.
#pragma once
#include <cstdint>
#include <vector>

namespace testing_support {

// frame: the 720 x 400 image (0xFFRRGGBB); the result is width x height, row by row.
std::vector<uint32_t> CrtReference(const std::vector<uint32_t>& frame, int width, int height);

}  // namespace testing_support
