#pragma once
// MidiOutputQueue: the MIDI messages the processor sends during a block, ordered by
// sample offset, until the output-event phase hands them to the host.
//
// Messages arrive in any offset order (the plug-in may answer a late note before an
// early one); each is inserted after the last queued message whose offset is not
// greater, so equal offsets keep their arrival order. Storage is sized at set-up for
// the host's block and grows in steps of kGrowthStep only when a block sends more:
// the steady state never allocates.

#include <cstddef>
#include <vector>

#include "framework/midi_message.h"

namespace cranzel {

class MidiOutputQueue {
public:
    static constexpr int kGrowthStep = 512;

    // [construction] Room for kGrowthStep messages.
    MidiOutputQueue();

    // [audio] Inserts by offset. False (the message is dropped) only when the queue
    // was full and could not grow.
    bool Add(const MidiMessage& message) noexcept;

    // [set-up, not while processing] Drops what was already read, then makes
    // room for one message per frame of the block (rounded up to a whole growth step),
    // never less than what is queued. Throws std::bad_alloc when memory runs out; the
    // queue is unchanged then.
    void Resize(int blockSize);

    // [audio] The unread messages in order; Consume(n) removes the first n of them.
    int Count() const noexcept { return end_ - read_; }
    const MidiMessage& At(int index) const noexcept { return storage_[static_cast<std::size_t>(read_ + index)]; }
    void Consume(int count) noexcept;
    // [audio] A block passed without the host taking events: the waiting messages
    // move `nFrames` earlier, into the next block's time.
    void ShiftOffsets(int nFrames) noexcept;

    int Capacity() const noexcept { return static_cast<int>(storage_.size()); }

private:
    // Moves the unread messages to the front.
    void Compact() noexcept;

    std::vector<MidiMessage> storage_;  // size() is the capacity
    int read_ = 0;
    int end_ = 0;
};

}  // namespace cranzel
