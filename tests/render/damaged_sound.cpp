#include "damaged_sound.h"

#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

namespace cranzel::test {
namespace {
std::uint32_t LittleEndian(const std::array<char, 4>& bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}
}  // namespace

bool CutShort(const std::filesystem::path& path, std::uintmax_t bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size < bytes) return false;
    std::filesystem::resize_file(path, size - bytes, ec);
    return !ec;
}

bool ClaimDataBytes(const std::filesystem::path& path, std::uint32_t bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The chunks follow the 12-byte "RIFF" size "WAVE" header, each an id, a
    // little-endian size and that many bytes, padded to an even count.
    std::streamoff at = 12;
    std::array<char, 4> id{}, size{};
    while (file.seekg(at) && file.read(id.data(), 4) && file.read(size.data(), 4)) {
        if (std::string_view(id.data(), 4) == "data") {
            for (std::size_t i = 0; i < 4; ++i) size[i] = static_cast<char>(bytes >> (8 * i) & 0xFF);
            file.seekp(at + 4);
            return static_cast<bool>(file.write(size.data(), 4));
        }
        const std::uint32_t length = LittleEndian(size);
        at += 8 + static_cast<std::streamoff>(length) + (length & 1);
    }
    return false;
}

bool ForgetFlacLength(const std::filesystem::path& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // "fLaC", the first metadata block's 4-byte header, then the stream information:
    // its 36-bit total frame count fills the low half of byte 13 and bytes 14 to 17.
    constexpr std::streamoff kTotalFrames = 4 + 4 + 13;
    std::array<char, 5> total{};
    if (!file.seekg(0) || !file.read(total.data(), 4) || std::string_view(total.data(), 4) != "fLaC") return false;
    if (!file.seekg(kTotalFrames) || !file.read(total.data(), 5)) return false;
    total[0] = static_cast<char>(total[0] & 0xF0);
    for (std::size_t i = 1; i < total.size(); ++i) total[i] = 0;
    return file.seekp(kTotalFrames) && file.write(total.data(), 5);
}

}  // namespace cranzel::test
