/*
 * Scans captured pixels row by row to answer the tests' questions, and writes the picture out as a
 * PNG assembled by hand on top of zlib. Each query first passes its rectangle through Clip,
 * because At checks no bounds and the loops rely on the clipped range. SavePng packs the pixels
 * into rows, compresses them in one call and frames the result with PutChunk. None of the queries
 * changes the image.
 */
#include "screen_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_set>

namespace cranzel::test {
namespace {

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, but the CRC covers type and data together, so the two are
// joined first. `type` must have four characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, static_cast<uint32_t>(
                          crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

// Compares the three low bytes one by one and ignores the top byte. With a tolerance of 8, a red
// of 0x1e (30) accepts 22 to 38.
bool NearColour(uint32_t pixel, uint32_t colour, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

PixelRect ScreenImage::Clip(PixelRect rect) const {
    // No area means the whole image, so an empty result from Bounds passed back in selects
    // everything, not nothing.
    if (rect.width <= 0 || rect.height <= 0) return {0, 0, width_, height_};
    const int left = std::clamp(rect.x, 0, width_);
    const int top = std::clamp(rect.y, 0, height_);
    // Clamping edges instead of the width trims correctly: x = -10 with width 30 becomes left 0,
    // right 20. A rectangle wholly outside ends with no area, and the loops do not run.
    const int right = std::clamp(rect.x + rect.width, 0, width_);
    const int bottom = std::clamp(rect.y + rect.height, 0, height_);
    return {left, top, right - left, bottom - top};
}

int ScreenImage::Count(const std::function<bool(uint32_t)>& accept, PixelRect rect) const {
    const PixelRect r = Clip(rect);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) count += accept(At(x, y)) ? 1 : 0;
    return count;
}

int ScreenImage::DistinctColours(PixelRect rect) const {
    const PixelRect r = Clip(rect);
    std::unordered_set<uint32_t> colours;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) colours.insert(At(x, y));
    return static_cast<int>(colours.size());
}

int ScreenImage::DifferingPixels(const ScreenImage& other, PixelRect rect) const {
    // Another size counts as every pixel differing, whatever `rect` says, and keeps other.At
    // within its pixels.
    if (other.width_ != width_ || other.height_ != height_) return width_ * height_;
    const PixelRect r = Clip(rect);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) count += At(x, y) != other.At(x, y) ? 1 : 0;
    return count;
}

PixelRect ScreenImage::Bounds(const std::function<bool(uint32_t)>& accept, PixelRect rect) const {
    const PixelRect r = Clip(rect);
    // The edges start inverted, so the first accepted pixel sets all four; if none is accepted,
    // right stays below left.
    int left = r.x + r.width, top = r.y + r.height, right = r.x - 1, bottom = r.y - 1;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (accept(At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

bool ScreenImage::SavePng(const std::filesystem::path& path) const {
    if (pixels_.empty()) return false;
    std::string rows;
    rows.reserve(static_cast<std::size_t>(height_) * (1 + 3 * static_cast<std::size_t>(width_)));
    for (int y = 0; y < height_; ++y) {
        rows.push_back('\0');  // no filter
        for (int x = 0; x < width_; ++x) {
            const uint32_t pixel = At(x, y);
            rows.push_back(static_cast<char>((pixel >> 16) & 0xFF));
            rows.push_back(static_cast<char>((pixel >> 8) & 0xFF));
            rows.push_back(static_cast<char>(pixel & 0xFF));
        }
    }
    // compressBound gives the worst case; compress then overwrites packedSize with the real
    // length, to which the buffer is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                 static_cast<uLong>(rows.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width_));
    PutBigEndian(header, static_cast<uint32_t>(height_));
    header += std::string{8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});

    // A failure here surfaces when the file cannot be opened.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace cranzel::test
