#pragma once
// A captured frame: 8-bit RGBA pixels, rows from the bottom of the screen up, so pixel
// (x, y) is addressed like screen pixels (origin bottom-left).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  std::array<uint8_t, 4> at(int x, int y) const {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

// Writes the image as an RGB PNG, top row first as image files expect. On failure returns
// false and sets `error` to a message naming the file.
bool WritePng(const Image& image, const std::filesystem::path& file, std::string* error);

}  // namespace engine::render
