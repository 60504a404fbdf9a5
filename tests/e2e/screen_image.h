#pragma once
// ScreenImage: pixels read back from the X server (0xRRGGBB each), with the few
// questions the tests ask of them and a PNG writer for keeping them as artefacts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace cranzel::test {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenImage {
public:
    ScreenImage() = default;
    ScreenImage(int width, int height, std::vector<uint32_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    bool Empty() const { return pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // How many pixels of `rect` (the whole image when empty) `accept` takes.
    int Count(const std::function<bool(uint32_t)>& accept, PixelRect rect = {}) const;
    // How many different colours `rect` shows.
    int DistinctColours(PixelRect rect = {}) const;
    // How many pixels of `rect` differ from `other` (of the same size).
    int DifferingPixels(const ScreenImage& other, PixelRect rect = {}) const;
    // The smallest rectangle holding every pixel `accept` takes inside `rect`; empty
    // (width 0) when there is none.
    PixelRect Bounds(const std::function<bool(uint32_t)>& accept, PixelRect rect = {}) const;

    // Writes an 8-bit RGB PNG; false when the file cannot be written.
    bool SavePng(const std::filesystem::path& path) const;

private:
    PixelRect Clip(PixelRect rect) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Whether `pixel` lies within `tolerance` of `colour` in each channel.
bool NearColour(uint32_t pixel, uint32_t colour, int tolerance);

}  // namespace cranzel::test
