// Nothing on the audio path allocates: the block processing, the bypass pass-through
// and the 32-bit conversion at the host boundary.

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "effect_processor.h"

namespace cranzel::test {
namespace {

TEST(AudioPathAllocation, RenderBypassAndThirtyTwoBitBlocksAllocateNothing) {
    ReferenceEffect p;
    p.SetSampleRate(48000.0);
    p.ResetDsp();
    p.params.Set(kParamGateRate, 100.0);
    HostBus<double> in64(2, 4096), out64(2, 4096);
    HostBus<float> in32(2, 4096), out32(2, 4096);
    SignalSource rng(31);
    rng.Fill(in64.data[0], false);
    rng.Fill(in64.data[1], false);
    for (std::size_t i = 0; i < 4096; ++i) in32.data[0][i] = in32.data[1][i] = 0.25f;

    AllocationScope scope;
    for (int n : {0, 1, 512, 4096}) {
        p.RenderBlock(p.InputPointers(), p.OutputPointers(), n);  // on the core's own buffers
        ProcessHostBlock(p, in64, out64, n);
        ProcessHostBlock(p, in32, out32, n);
        ProcessHostBlock(p, in64, out64, n, /*rightInputConnected=*/false);
        p.SetBypassed(true);
        p.PassThroughBlock(n);
        ProcessHostBlock(p, in32, out32, n);
        p.SetBypassed(false);
        (void)p.dsp.TakeScopePeak();
    }
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
}  // namespace cranzel::test
