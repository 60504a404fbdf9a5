#pragma once
// TransferQueue: a fixed-capacity single-producer single-consumer ring.
//
// N + 1 cells, allocated once by the constructor; push and pop copy one element by
// value and never allocate, block or wait. Each index is written by one side only:
// the producer stores the element before it publishes the write index (release), the
// consumer copies the element out before it publishes the read index (release), and
// each side reads the other's index with acquire. A full queue drops the new element.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace cranzel {

template <typename T>
class TransferQueue {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

public:
    explicit TransferQueue(std::size_t capacity)
        : cellCount_(capacity + 1), cells_(std::make_unique<T[]>(capacity + 1)) {}
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    // [any thread, the producer only] False when full: the element is not stored.
    bool Push(const T& element) noexcept {
        const uint64_t w = write_.load(std::memory_order_relaxed);
        const uint64_t next = (w + 1) % cellCount_;
        if (next == read_.load(std::memory_order_acquire)) return false;
        cells_[w] = element;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // [any thread, the consumer only] False when empty.
    bool Pop(T& element) noexcept {
        const uint64_t r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire)) return false;
        element = cells_[r];
        read_.store((r + 1) % cellCount_, std::memory_order_release);
        return true;
    }

    // [any thread] A snapshot of the number of stored elements.
    std::size_t Count() const noexcept {
        const uint64_t w = write_.load(std::memory_order_acquire);
        const uint64_t r = read_.load(std::memory_order_acquire);
        return static_cast<std::size_t>(w >= r ? w - r : w + cellCount_ - r);
    }

    std::size_t Capacity() const noexcept { return cellCount_ - 1; }
    std::size_t CellBytes() const noexcept { return cellCount_ * sizeof(T); }

private:
    const std::size_t cellCount_;
    std::unique_ptr<T[]> cells_;
    alignas(64) std::atomic<uint64_t> write_{0};
    alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace cranzel
