#pragma once
// Host blocks for driving ReferenceEffect (tests/support) block by block, as the
// format binding drives the plug-in's processor core.

#include <vector>

#include "effect_test_support.h"
#include "framework/processor.h"
#include "host_bus.h"
#include "reference_effect.h"

namespace cranzel::test {

// One host block as the binding drives it: connect, attach, process, and in 32-bit
// processing write the outputs back. A disconnected second input consumes no pointer.
template <typename T>
void ProcessHostBlock(ReferenceEffect& p, const HostBus<T>& in, HostBus<T>& out, int nFrames,
                      bool rightInputConnected = true) {
    constexpr SampleKind kind = sizeof(T) == sizeof(double) ? SampleKind::kFloat64 : SampleKind::kFloat32;
    p.ConnectChannels(kBusInput, 0, 1, true);
    p.ConnectChannels(kBusInput, 1, 1, rightInputConnected);
    p.ConnectChannels(kBusOutput, 0, 2, true);
    p.AttachHostBuffers(kBusInput, 0, 2, in.Pointers(), nFrames, kind);
    p.AttachHostBuffers(kBusOutput, 0, 2, out.Pointers(), nFrames, kind);
    p.ProcessBlock(nFrames);
    if constexpr (kind == SampleKind::kFloat32) p.WriteBackOutputs(nFrames);
}

}  // namespace cranzel::test
