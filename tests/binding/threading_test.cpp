// The host's two threads at once: the audio thread processes blocks with automation
// and bypass changes while the UI thread sets parameters, reads the state, and the
// editor moves controls. Meant for the thread sanitizer; in the other builds it
// checks that both sides see consistent values.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "component_handler.h"
#include "vst3/vst3_cranzel.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "session.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultOk;

TEST(Threading, TheUiThreadWorksWhileTheAudioThreadProcesses) {
    auto plug = Steinberg::owned(new Cranzel());
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    StartProcessing(*plug);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        AudioBlock<float> block(256);
        block.in.Fill(0.25f);
        auto on = host::MakeHostObject<host::ParameterChanges>();
        on->Add(kBypassParamId, 0, 1.0);
        on->Add(kParamMix, 10, 0.9);
        auto off = host::MakeHostObject<host::ParameterChanges>();
        off->Add(kBypassParamId, 0, 0.0);
        off->Add(kParamDownsample, 0, 0.2);
        Vst::IAudioProcessor& processor = *plug;
        while (!stop.load() || blocks.load() < 8) {
            block.data.inputParameterChanges = (blocks.load() % 2) ? on.get() : off.get();
            processor.process(block.data);
            blocks.fetch_add(1);
        }
    });

    Vst::IComponent& component = *plug;
    for (int i = 0; i < 200; ++i) {
        plug->setParamNormalized(static_cast<Vst::ParamID>(i % 5), (i % 10) / 10.0);
        plug->BeginParamChangeFromEditor(kParamVolume);
        plug->SetParameterValueFromEditor(kParamVolume, 0.5 + (i % 5) / 10.0);
        plug->EndParamChangeFromEditor(kParamVolume);
        auto stream = host::MakeHostObject<HostStream>();
        ASSERT_EQ(component.getState(stream.get()), kResultOk);
        ASSERT_EQ(stream->bytes.size(), 44u);
        Vst::String128 text{};
        plug->getParamStringByValue(kParamMix, plug->getParamNormalized(kParamMix), text);
    }
    stop = true;
    audio.join();
    EXPECT_GE(blocks.load(), 8);
    EXPECT_EQ(handler->Events().size(), 600u);
}

}  // namespace
}  // namespace cranzel::test
