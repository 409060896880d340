#pragma once
// PNG files through SDL2_image.
#include <string>

#include "platform/canvas.hpp"

namespace plat {

// Writes the image as a PNG (un-premultiplied RGBA). Returns false and fills err on failure.
bool save_png(const Image& img, const std::string& path, std::string* err = nullptr);

// Reads a PNG into an Image (for tests and reference pictures). Empty image on failure.
Image load_png(const std::string& path, std::string* err = nullptr);

}  // namespace plat
