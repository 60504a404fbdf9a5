// The binding conformance table (tests/support/binding_conformance.h) against the
// LV2 binding, through a small LV2 host: the binding's descriptor calls
// (lv2/plugin_descriptor.h) with a URID map and the block length among the options,
// the options interface for later changes, control ports it writes before each run,
// and the UI's side of an open editor (touch, port writes, resize) in one log.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binding_conformance.h"
#include "lv2/lv2_instance.h"
#include "lv2/plugin_descriptor.h"

namespace cranzel::test {
namespace {

using Lv2Plugin = ConformancePlugin<IPlugLV2>;

// Built on the first call and kept until the program ends, so the reference each host stores in
// `descriptor_` stays valid for that host's whole life.
const Lv2PluginDescriptor& Descriptor() {
    // The factory hands out an `IPlugLV2` pointer, but the object is always an `Lv2Plugin`; the
    // downcast in `Lv2ConformanceHost::Plugin()` relies on that.
    static const Lv2PluginDescriptor descriptor = MakeLv2PluginDescriptor(
        "urn:cranzel:test:conformance", [] { return std::unique_ptr<IPlugLV2>(std::make_unique<Lv2Plugin>()); });
    return descriptor;
}

// Numbers URIs from 1 in the order they are first asked for. 0 is never given out, because a zero
// key marks the end of an option list.
class UridMap {
public:
    LV2_URID Map(const char* uri) {
        // `emplace` leaves a known URI alone, so the number offered is dropped and the old one
        // returned: the first URI gets 1, a second gets 2, and the first asked again still gives
        // 1.
        const auto [entry, added] = ids_.emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
        return entry->second;
    }
    // The handle is this object's own address, so a copied or moved map would still call back into
    // the original. The lambda captures nothing, which lets it convert to the C function pointer
    // LV2 expects.
    LV2_URID_Map feature{
        this, [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->Map(uri); }};

private:
    std::map<std::string, LV2_URID> ids_;
};

// What the UI hands on to the host while the editor is open.
class LoggingLink final : public Lv2UiLink {
public:
    // Keeps references only: the log and the plug-in's layout must outlive the link.
    LoggingLink(std::vector<std::string>& log, const Lv2PortLayout& layout) : log_(log), layout_(layout) {}
    void TouchPort(int port, bool grabbed) override {
        // Logged by parameter index, not port number, so the lines do not depend on where the
        // layout puts the parameter ports.
        log_.push_back((grabbed ? "begin " : "end ") + std::to_string(layout_.ParamOfPort(port)));
    }
    void WritePort(int port, float value) override {
        log_.push_back(HostValueLine(layout_.ParamOfPort(port), static_cast<double>(value)));
    }
    bool ResizeEditor(int width, int height) override {
        log_.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
        return true;
    }

private:
    std::vector<std::string>& log_;
    const Lv2PortLayout& layout_;
};

}  // namespace

// Named outside the anonymous namespace: the name is part of every test's name.
class Lv2ConformanceHost {
public:
    Lv2ConformanceHost() = default;
    // Not copyable: the plug-in holds the addresses of `controls_` and `enabled_`, and the link
    // refers to `log_`.
    Lv2ConformanceHost(const Lv2ConformanceHost&) = delete;
    Lv2ConformanceHost& operator=(const Lv2ConformanceHost&) = delete;
    // The link is detached while the plug-in still exists, then the instance is deactivated before
    // cleanup, as LV2 asks. After a failed `Start` there is no handle and nothing to undo.
    ~Lv2ConformanceHost() {
        if (!handle_) return;
        Plugin().SetUiLink(nullptr);
        descriptor_.deactivate(handle_);
        descriptor_.cleanup(handle_);
    }

    // Instantiates, connects every control port, attaches the UI link and only then activates, so
    // the plug-in finds valid ports from its first run. Returns false if instantiation gives no
    // handle; `Plugin()` must not be used then.
    bool Start(double sampleRate, double maxBlockFrames) {
        // The options point at this function's own parameters, so they are good only until it
        // returns.
        const std::vector<LV2_Options_Option> options = Options(sampleRate, maxBlockFrames, false);
        const LV2_Feature mapFeature{LV2_URID__map, &map_.feature};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options.data())};
        const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
        handle_ = descriptor_.instantiate(&descriptor_, sampleRate, "", features);
        if (!handle_) return false;
        const Lv2PortLayout& layout = Plugin().PortLayout();
        // Sized once, before the ports are connected: a later resize could move the elements and
        // leave the ports pointing at freed memory.
        controls_.resize(static_cast<std::size_t>(layout.paramCount));
        for (int i = 0; i < layout.paramCount; ++i) {
            controls_[static_cast<std::size_t>(i)] = static_cast<float>(Plugin().GetParam(i)->DefaultValue());
            descriptor_.connect_port(handle_, static_cast<uint32_t>(layout.ParamPort(i)),
                                     &controls_[static_cast<std::size_t>(i)]);
        }
        descriptor_.connect_port(handle_, static_cast<uint32_t>(layout.enabledPort), &enabled_);
        link_ = std::make_unique<LoggingLink>(log_, layout);
        Plugin().SetUiLink(link_.get());
        descriptor_.activate(handle_);
        return true;
    }
    // Changes the rate and block length between deactivate and activate. The instance is activated
    // again even when `set` reports an error, so the destructor's deactivate always has its match.
    // Port connections stay as they were.
    bool SetUpAgain(double sampleRate, double maxBlockFrames) {
        const auto* interface =
            static_cast<const LV2_Options_Interface*>(descriptor_.extension_data(LV2_OPTIONS__interface));
        const std::vector<LV2_Options_Option> options = Options(sampleRate, maxBlockFrames, true);
        descriptor_.deactivate(handle_);
        const uint32_t status = interface->set(handle_, options.data());
        descriptor_.activate(handle_);
        return status == LV2_OPTIONS_SUCCESS;
    }
    // Only writes the connected float; the plug-in can see it at the next `Run`.
    void Automate(int index, double plain) { controls_[static_cast<std::size_t>(index)] = static_cast<float>(plain); }
    // The buffers live no longer than this call, so all four audio ports are connected afresh each
    // time. A null `input` connects the input ports to null instead of to silence.
    Stereo Run(const Stereo* input, int frames) {
        Stereo output{std::vector<float>(static_cast<std::size_t>(frames)),
                      std::vector<float>(static_cast<std::size_t>(frames))};
        const Lv2PortLayout& layout = Plugin().PortLayout();
        // A copy, because ports take a pointer to non-const floats while the caller's input is
        // const.
        Stereo in = input ? *input : Stereo{};
        Connect(layout.AudioInputPort(0), input ? in.left.data() : nullptr);
        Connect(layout.AudioInputPort(1), input ? in.right.data() : nullptr);
        Connect(layout.AudioOutputPort(0), output.left.data());
        Connect(layout.AudioOutputPort(1), output.right.data());
        descriptor_.run(handle_, static_cast<uint32_t>(frames));
        return output;
    }
    // Sets the control port as well as telling the UI side, so the next run does not find the old
    // value in the port.
    void HostEdits(int index, double plain) {
        controls_[static_cast<std::size_t>(index)] = static_cast<float>(plain);
        EXPECT_TRUE(Plugin().HostChangedPort(Plugin().PortLayout().ParamPort(index), static_cast<float>(plain)));
    }
    Lv2Plugin& Plugin() { return static_cast<Lv2Plugin&>(*static_cast<Lv2Instance*>(handle_)->plug); }
    const std::vector<std::string>& HostLog() const { return log_; }

private:
    // The sample rate (only as an option to change it: at instantiation it is an
    // argument) and the largest block, as doubles, ended by the empty option.
    std::vector<LV2_Options_Option> Options(double& sampleRate, double& maxBlockFrames, bool withRate) {
        const LV2_URID atomDouble = map_.Map(LV2_ATOM__Double);
        std::vector<LV2_Options_Option> options;
        if (withRate)
            options.push_back({LV2_OPTIONS_INSTANCE, 0, map_.Map(LV2_PARAMETERS__sampleRate), sizeof(double),
                               atomDouble, &sampleRate});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, map_.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(double), atomDouble,
                           &maxBlockFrames});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        return options;
    }
    void Connect(int port, float* data) { descriptor_.connect_port(handle_, static_cast<uint32_t>(port), data); }

    const LV2_Descriptor& descriptor_ = Descriptor().descriptor;
    UridMap map_;
    LV2_Handle handle_ = nullptr;
    std::vector<float> controls_;
    float enabled_ = 1.0f;
    std::vector<std::string> log_;
    std::unique_ptr<LoggingLink> link_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Lv2, BindingConformance, Lv2ConformanceHost);

}  // namespace cranzel::test
