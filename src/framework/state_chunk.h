#pragma once
// StateChunk: a growable byte buffer of raw little-endian values, no alignment, no gaps.
// The parameter state stored in host projects is built from it, so its layout is a
// stored file format: one writer (SerializeParams), one reader (UnserializeParams).

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace cranzel {

static_assert(std::endian::native == std::endian::little, "stored state is little-endian");

class StateChunk {
public:
    // Appends the raw bytes; false (nothing appended) when memory runs out.
    bool PutBytes(const void* data, int size) noexcept {
        if (size <= 0) return size == 0;
        try {
            const auto* bytes = static_cast<const uint8_t*>(data);
            bytes_.insert(bytes_.end(), bytes, bytes + size);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    template <typename T>
    bool Put(const T& value) noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        return PutBytes(&value, static_cast<int>(sizeof(T)));
    }

    // Reads a value at `pos`; returns the position after it, or -1 when pos + size
    // exceeds the chunk (or pos is negative).
    template <typename T>
    int Get(T& value, int pos) const noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        if (pos < 0 || static_cast<std::size_t>(pos) + sizeof(T) > bytes_.size()) return -1;
        std::memcpy(&value, bytes_.data() + pos, sizeof(T));
        return pos + static_cast<int>(sizeof(T));
    }

    int Size() const noexcept { return static_cast<int>(bytes_.size()); }
    const uint8_t* GetData() const noexcept { return bytes_.data(); }
    void Clear() noexcept { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace cranzel
