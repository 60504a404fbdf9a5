#pragma once
// Taking a plug-in object through the host's start-up sequence: initialize, the
// default buses activated, processing set up, active and processing.

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace cranzel::test {

struct SessionSetup {
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
    Steinberg::int32 maxBlock = 512;
    Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
    double sampleRate = 48000.0;
    Steinberg::FUnknown* context = nullptr;
    bool setUp = true;  // false: a host that never calls setupProcessing
};

template <typename Plug>
void StartProcessing(Plug& plug, const SessionSetup& session = {}) {
    namespace Vst = Steinberg::Vst;
    ASSERT_EQ(plug.initialize(session.context), Steinberg::kResultOk);
    if (plug.getBusCount(Vst::kAudio, Vst::kInput) > 0) plug.activateBus(Vst::kAudio, Vst::kInput, 0, true);
    if (plug.getBusCount(Vst::kAudio, Vst::kOutput) > 0) plug.activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    if (session.setUp) {
        Vst::ProcessSetup setup{session.processMode, session.sampleSize, session.maxBlock, session.sampleRate};
        ASSERT_EQ(plug.setupProcessing(setup), Steinberg::kResultOk);
    }
    ASSERT_EQ(plug.setActive(true), Steinberg::kResultOk);
    ASSERT_EQ(plug.setProcessing(true), Steinberg::kResultOk);
}

}  // namespace cranzel::test
