/*
 * Keeps the unread messages in one vector, in the slots from read_ up to but not including end_.
 * Consuming only moves read_ forward. The slots left behind are reclaimed when the queue runs
 * empty, when Add finds no room at the end, or by Resize.
 */
#include "vst3/midi_output_queue.h"

#include <algorithm>
#include <new>

namespace cranzel {
namespace {
// 0 stays 0, 1 to 512 give 512, and 513 gives 1024; a negative count is taken as 0.
int RoundUpToStep(long long count) noexcept {
    const long long step = MidiOutputQueue::kGrowthStep;
    return static_cast<int>((std::max(count, 0LL) + step - 1) / step * step);
}
}  // namespace

MidiOutputQueue::MidiOutputQueue() : storage_(kGrowthStep) {}

bool MidiOutputQueue::Add(const MidiMessage& message) noexcept {
    if (end_ == Capacity()) {
        if (read_ > 0) {
            Compact();
        } else {
            try {
                storage_.resize(static_cast<std::size_t>(RoundUpToStep(static_cast<long long>(Capacity()) + 1)));
            } catch (const std::exception&) {
                return false;
            }
        }
    }
    // Insert after the last unread message whose offset is not greater: equal
    // offsets keep their arrival order.
    int position = end_;
    while (position > read_ && storage_[static_cast<std::size_t>(position - 1)].offset > message.offset) --position;
    // The ranges overlap, so the copy runs from the back; the block above has made sure that slot
    // end_ exists.
    std::copy_backward(storage_.begin() + position, storage_.begin() + end_, storage_.begin() + end_ + 1);
    storage_[static_cast<std::size_t>(position)] = message;
    ++end_;
    return true;
}

void MidiOutputQueue::Resize(int blockSize) {
    const int queued = Count();
    const int capacity = std::max(RoundUpToStep(blockSize), queued);
    // Allocated before any member changes, so a throw here leaves the queue as it was.
    std::vector<MidiMessage> resized(static_cast<std::size_t>(capacity));
    std::copy(storage_.begin() + read_, storage_.begin() + end_, resized.begin());
    storage_ = std::move(resized);
    read_ = 0;
    end_ = queued;
}

void MidiOutputQueue::Consume(int count) noexcept {
    read_ = std::min(read_ + std::max(count, 0), end_);
    if (read_ == end_) read_ = end_ = 0;
}

void MidiOutputQueue::ShiftOffsets(int nFrames) noexcept {
    // The same amount comes off each unread offset, so their order holds; offset 10 after 64
    // frames becomes -54.
    for (int i = read_; i < end_; ++i) storage_[static_cast<std::size_t>(i)].offset -= nFrames;
}

void MidiOutputQueue::Compact() noexcept {
    std::copy(storage_.begin() + read_, storage_.begin() + end_, storage_.begin());
    end_ -= read_;
    read_ = 0;
}

}  // namespace cranzel
