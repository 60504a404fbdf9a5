#pragma once
// Sound files damaged the ways real ones get damaged: cut short by a recording that
// stopped or a copy that did not finish, and a WAV header that claims more samples
// than follow it; and a sound file that is whole but does not say its length.

#include <cstdint>
#include <filesystem>

namespace cranzel::test {

// Removes the last `bytes` bytes of the file.
bool CutShort(const std::filesystem::path& path, std::uintmax_t bytes);

// Rewrites the size of a WAV file's data chunk to `bytes`, leaving the samples as they are.
bool ClaimDataBytes(const std::filesystem::path& path, std::uint32_t bytes);

// Sets a FLAC file's total frame count to 0, "unknown", as an encoder writing a
// stream leaves it.
bool ForgetFlacLength(const std::filesystem::path& path);

}  // namespace cranzel::test
