/*
 * Checks a captured frame, converts it to tightly packed top-down RGB in a temporary buffer and
 * writes that as a PNG, creating the parent folder if needed.
 */
#include "engine/render/Image.h"

#include <stb/stb_image_write.h>

namespace engine::render {

bool WritePng(const Image& image, const std::filesystem::path& file, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    if (error) *error = file.string() + ": no captured frame to write";
    return false;
  }
  // Flip to top-down rows and drop alpha (the screen has no meaningful transparency).
  const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 reads source row 2 and output row 2 reads source row 0.
    const uint8_t* src = &image.rgba[(h - 1 - y) * w * 4];
    uint8_t* dst = &rgb[y * w * 3];
    for (size_t x = 0; x < w; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  std::error_code ec;
  // The error code is not examined: a folder that could not be created shows up as a failed write
  // below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3)) {
    if (error) *error = file.string() + ": cannot write the PNG file";
    return false;
  }
  return true;
}

}  // namespace engine::render
