// The single-producer single-consumer rings between the audio thread and the editor.

#include "framework/transfer_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "framework/midi_message.h"
#include "alloc_counter.h"

namespace cranzel {
namespace {

TEST(TransferQueue, HoldsItsCapacityDropsTheNextAndKeepsTheOlder) {
    TransferQueue<MidiMessage> queue(32);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(queue.Push(MidiMessage{i, 0x90, 1, 2}));
    EXPECT_FALSE(queue.Push(MidiMessage{32, 0x90, 1, 2}));
    EXPECT_EQ(queue.Count(), 32u);
    MidiMessage out;
    ASSERT_TRUE(queue.Pop(out));
    EXPECT_EQ(out.offset, 0);
    EXPECT_TRUE(queue.Push(MidiMessage{33, 0x80, 1, 2}));
    EXPECT_FALSE(queue.Push(MidiMessage{34, 0x80, 1, 2}));
    // The rest come out oldest first; the dropped message never appears.
    for (int want : {1, 2}) {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out.offset, want);
    }
}

TEST(TransferQueue, CountFollowsTheIndicesAcrossTheWrap) {
    TransferQueue<int> queue(4);
    int out = 0;
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(queue.Count(), 0u);
    for (int round = 0; round < 7; ++round) {  // write index passes the read index's cell again and again
        EXPECT_TRUE(queue.Push(round));
        EXPECT_TRUE(queue.Push(round + 100));
        EXPECT_EQ(queue.Count(), 2u);
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out, round);
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out, round + 100);
        EXPECT_EQ(queue.Count(), 0u);
    }
}

TEST(TransferQueue, PushAndPopNeverAllocate) {
    TransferQueue<MidiMessage> queue(8);
    test::AllocationScope scope;
    MidiMessage out;
    for (int i = 0; i < 20; ++i) {
        queue.Push(MidiMessage{i, 0, 0, 0});
        queue.Pop(out);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

// Two real threads, as audio and UI thread: every element arrives once and in order.
TEST(TransferQueue, EveryElementCrossesExactlyOnceInOrder) {
    struct Element {
        uint64_t sequence;
        uint64_t check;  // written with the sequence: a torn copy shows
    };
    constexpr uint64_t kElements = 200'000;
    TransferQueue<Element> queue(32);
    std::thread producer([&] {
        for (uint64_t i = 0; i < kElements;) {
            if (queue.Push(Element{i, ~i}))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    uint64_t expected = 0;
    uint64_t faults = 0;
    Element e{};
    while (expected < kElements) {
        if (!queue.Pop(e)) {
            std::this_thread::yield();
            continue;
        }
        if (e.sequence != expected || e.check != ~expected) ++faults;
        expected = e.sequence + 1;
    }
    producer.join();
    EXPECT_EQ(faults, 0u);
    EXPECT_FALSE(queue.Pop(e));
}

}  // namespace
}  // namespace cranzel
