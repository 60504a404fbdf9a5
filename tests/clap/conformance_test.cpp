// The binding conformance table (tests/support/binding_conformance.h) against the CLAP
// binding, through a small CLAP host: parameter events with the next block (plain
// values), flushes and main-thread callbacks answered when the log is read, as a host
// answers request_flush and request_callback, and the gui created (no parent), so the
// editor may ask the host for a size.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "binding_conformance.h"
#include "clap_test_host.h"

namespace cranzel::test {

// Named outside any anonymous namespace: the name is part of every test's name.
class ClapConformanceHost {
public:
    ClapConformanceHost() = default;
    ClapConformanceHost(const ClapConformanceHost&) = delete;
    ClapConformanceHost& operator=(const ClapConformanceHost&) = delete;

    bool Start(double sampleRate, double maxBlockFrames) {
        instance_ = MakeTestInstance();
        if (!instance_ || !SetUp(sampleRate, maxBlockFrames)) return false;
        EXPECT_TRUE(instance_->Gui()->create(instance_->Plugin(), CLAP_WINDOW_API_X11, false) ||
                    instance_->Gui()->create(instance_->Plugin(), CLAP_WINDOW_API_WIN32, false));
        return true;
    }
    bool SetUpAgain(double sampleRate, double maxBlockFrames) {
        instance_->Deactivate();
        if (SetUp(sampleRate, maxBlockFrames)) return true;
        // Refused: the host goes on with the set-up it had.
        EXPECT_TRUE(SetUp(rate_, block_));
        return false;
    }
    void Automate(int index, double plain) { AutomateAt(index, plain, 0); }
    void AutomateAt(int index, double plain, int offset) {
        events_.push_back({static_cast<clap_id>(index), static_cast<uint32_t>(offset), plain});
    }
    void AutomateId(uint32_t id, double value) { events_.push_back({id, 0, value}); }
    Stereo Run(const Stereo* input, int frames) {
        Stereo output{std::vector<float>(static_cast<std::size_t>(frames)),
                      std::vector<float>(static_cast<std::size_t>(frames))};
        Stereo in = input ? *input : Stereo{};
        const float* inputs[] = {in.left.data(), in.right.data()};
        float* outputs[] = {output.left.data(), output.right.data()};
        EXPECT_TRUE(
            instance_->ProcessStereo(input ? inputs : nullptr, outputs, static_cast<uint32_t>(frames), events_));
        events_.clear();
        return output;
    }
    void HostEdits(int index, double plain) {
        const ClapParamEvent event{static_cast<clap_id>(index), 0, plain};
        instance_->Flush({&event, 1});
        instance_->ServeRequests();
    }
    ClapTestPlugin& Plugin() { return PluginOf(*instance_); }
    const std::vector<std::string>& HostLog() {
        instance_->ServeRequests();
        for (const host::ClapOutEvent& event : instance_->OutEvents()) {
            const int index = static_cast<int>(event.id);
            if (event.type == CLAP_EVENT_PARAM_VALUE)
                log_.push_back(HostValueLine(index, event.value));
            else
                log_.push_back((event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") +
                               std::to_string(index));
        }
        instance_->ClearOutEvents();
        for (std::size_t i = resizes_; i < instance_->ResizeRequests().size(); ++i) {
            const auto [width, height] = instance_->ResizeRequests()[i];
            log_.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
        }
        resizes_ = instance_->ResizeRequests().size();
        return log_;
    }

private:
    using ClapParamEvent = host::ClapParamEvent;

    bool SetUp(double sampleRate, double maxBlockFrames) {
        if (!instance_->Activate(sampleRate, 1, static_cast<uint32_t>(maxBlockFrames))) return false;
        rate_ = sampleRate;
        block_ = maxBlockFrames;
        return instance_->StartProcessing();
    }

    std::unique_ptr<host::ClapInstance> instance_;
    std::vector<ClapParamEvent> events_;
    std::vector<std::string> log_;
    std::size_t resizes_ = 0;
    double rate_ = 0.0;
    double block_ = 0.0;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Clap, BindingConformance, ClapConformanceHost);

}  // namespace cranzel::test
