// The binding conformance table (tests/support/binding_conformance.h) against the
// VST 3 binding, through a small VST 3 host: component handler and plug frame that
// write what they hear into one log, parameter changes delivered with the next block,
// 32-bit blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_block.h"
#include "binding_conformance.h"
#include "parameter_changes.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "ref_counted.h"
#include "vst3/plug_vst3.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultOk;

// The plug-in on VST 3, at a desktop scale of 1 whatever display the test runs on, so
// that the frame is asked for the logical size.
class Vst3Plugin final : public ConformancePlugin<IPlugVST3> {
protected:
    float DesktopScaleFor(void*) override { return 1.0f; }
};

// Holds plain references to the log and the plug-in, so both must outlive it.
class LoggingHandler final : public host::RefCounted<LoggingHandler, Vst::IComponentHandler> {
public:
    LoggingHandler(std::vector<std::string>& log, IEditorDelegate& plugin) : log_(log), plugin_(plugin) {}
    Steinberg::tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return Log("begin", id); }
    Steinberg::tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue normalized) override {
        // The edit arrives normalized and is turned back through the parameter's own range, so
        // that the log shows plain values.
        log_.push_back(
            HostValueLine(static_cast<int>(id), plugin_.GetParam(static_cast<int>(id))->FromNormalized(normalized)));
        return kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Vst::ParamID id) override { return Log("end", id); }
    // Accepted but not logged, so a restart request leaves no line for a test to trip over.
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return kResultOk; }

private:
    Steinberg::tresult Log(const char* what, Vst::ParamID id) {
        log_.push_back(std::string(what) + " " + std::to_string(id));
        return kResultOk;
    }
    std::vector<std::string>& log_;
    IEditorDelegate& plugin_;
};

// Records the size asked for and agrees, but does not call the view back with the new size.
class LoggingFrame final : public host::RefCounted<LoggingFrame, Steinberg::IPlugFrame> {
public:
    explicit LoggingFrame(std::vector<std::string>& log) : log_(log) {}
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect* rect) override {
        log_.push_back("resize " + std::to_string(rect->getWidth()) + " " + std::to_string(rect->getHeight()));
        return kResultOk;
    }

private:
    std::vector<std::string>& log_;
};

}  // namespace

// Named outside the anonymous namespace: the name is part of every test's name.
class Vst3ConformanceHost {
public:
    Vst3ConformanceHost() = default;
    // A copy would share the handler and the frame, which write into the log of the first host.
    Vst3ConformanceHost(const Vst3ConformanceHost&) = delete;
    Vst3ConformanceHost& operator=(const Vst3ConformanceHost&) = delete;
    // Takes Start back in reverse: the view lets go of the frame and is released before the
    // plug-in terminates, and processing stops before the plug-in is made inactive. The handler
    // stays connected until after terminate. This also runs when Start gave up early, hence the
    // check of `view_`.
    ~Vst3ConformanceHost() {
        if (view_) {
            view_->setFrame(nullptr);
            view_->release();
        }
        plug_->setProcessing(false);
        plug_->setActive(false);
        plug_->terminate();
        plug_->setComponentHandler(nullptr);
    }

    // The order is the one VST 3 asks of a host: initialize, then buses and processing set-up
    // while inactive, then active, then processing. A refused set-up returns false with the
    // plug-in inactive and no view.
    bool Start(double sampleRate, double maxBlockFrames) {
        EXPECT_EQ(plug_->initialize(nullptr), kResultOk);
        plug_->setComponentHandler(handler_.get());
        plug_->activateBus(Vst::kAudio, Vst::kInput, 0, true);
        plug_->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
        if (!SetUp(sampleRate, maxBlockFrames)) return false;
        plug_->setActive(true);
        plug_->setProcessing(true);
        // createView hands over a reference, which the destructor releases.
        view_ = plug_->createView(Vst::ViewType::kEditor);
        EXPECT_NE(view_, nullptr);
        if (view_) view_->setFrame(frame_.get());
        return true;
    }
    // setupProcessing is allowed only while the plug-in is inactive, so it is stopped and started
    // around the call. It is started again even after a refusal; the view stays open throughout.
    bool SetUpAgain(double sampleRate, double maxBlockFrames) {
        plug_->setProcessing(false);
        plug_->setActive(false);
        const bool accepted = SetUp(sampleRate, maxBlockFrames);
        plug_->setActive(true);
        plug_->setProcessing(true);
        return accepted;
    }
    void Automate(int index, double plain) { AutomateAt(index, plain, 0); }
    // Only queues the change, `offset` samples into the block; the plug-in sees it in the next
    // Run.
    void AutomateAt(int index, double plain, int offset) {
        changes_->Add(static_cast<Vst::ParamID>(index), offset, Normalized(index, plain));
    }
    // Takes a raw id and a value that is already normalized, without looking up a parameter, so an
    // id the plug-in does not have can be sent as well.
    void AutomateId(uint32_t id, double normalized) { changes_->Add(id, 0, normalized); }
    Stereo Run(const Stereo* input, int frames) {
        // A null `input` gives a block with no input bus at all, not a silent one; the output is
        // one stereo bus in both cases.
        AudioBlock<float> block(input ? std::vector<int>{2} : std::vector<int>{}, {2}, frames);
        if (input) {
            std::copy(input->left.begin(), input->left.end(), block.In(0, 0).begin());
            std::copy(input->right.begin(), input->right.end(), block.In(0, 1).begin());
        }
        block.data.inputParameterChanges = changes_.get();
        EXPECT_EQ(plug_->process(block.data), kResultOk);
        // Without this the next block would deliver the same changes again.
        changes_->Clear();
        return {block.out.Channel(0, 0), block.out.Channel(0, 1)};
    }
    // Goes through the controller's setter at once, not through the queue that Run delivers.
    void HostEdits(int index, double plain) {
        EXPECT_EQ(plug_->setParamNormalized(static_cast<Vst::ParamID>(index), Normalized(index, plain)), kResultOk);
    }
    Vst3Plugin& Plugin() { return *plug_; }
    const std::vector<std::string>& HostLog() const { return log_; }

private:
    // A value that is no number is handed on as it is.
    double Normalized(int index, double plain) {
        return std::isnan(plain) ? plain : plug_->GetParam(index)->ToNormalized(plain);
    }
    // A fraction in `maxBlockFrames` is cut off: 512.9 becomes 512. A refusal is returned rather
    // than reported as a test failure, so the caller can decide whether it was expected.
    bool SetUp(double sampleRate, double maxBlockFrames) {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, static_cast<Steinberg::int32>(maxBlockFrames),
                                sampleRate};
        return plug_->setupProcessing(setup) == kResultOk;
    }

    // The order of these members matters: the handler and the frame are built with references to
    // the log and the plug-in, which must exist first. Destruction runs the other way, so the log
    // goes last.
    std::vector<std::string> log_;
    // `owned` takes over the reference that comes with `new` instead of adding a second.
    Steinberg::IPtr<Vst3Plugin> plug_ = Steinberg::owned(new Vst3Plugin());
    Steinberg::IPtr<LoggingHandler> handler_ = host::MakeHostObject<LoggingHandler>(log_, *plug_);
    Steinberg::IPtr<LoggingFrame> frame_ = host::MakeHostObject<LoggingFrame>(log_);
    Steinberg::IPtr<host::ParameterChanges> changes_ = host::MakeHostObject<host::ParameterChanges>();
    // A raw pointer, so its one reference is released by hand in the destructor.
    Steinberg::IPlugView* view_ = nullptr;
};

// Runs the shared suite with this host as its type parameter; a method the suite calls must keep
// its name and signature.
INSTANTIATE_TYPED_TEST_SUITE_P(Vst3, BindingConformance, Vst3ConformanceHost);

}  // namespace cranzel::test
