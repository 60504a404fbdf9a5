// The CLAP module as cranzel-render drives it: the host support's ClapInstance, each
// position handed as the plain value of the parameter's linear position, an event at
// the position's offset of the block.

#include <cmath>
#include <system_error>

#include "clap_instance.h"
#include "clap_module.h"
#include "render_effect.h"

namespace cranzel::render {
namespace {

// Adapts a loaded CLAP module to the RenderEffect interface, so the render loop can speak in
// parameter indices and linear positions while the plug-in receives ids and plain values.
// LoadClapEffect checks the file, creates the instance and hands both over. The constructor then
// copies the parameter list, and every later call uses an index into that copy. Settings go in
// through SetBeforeStart, then Start, Process for each block, and Stop.
class ClapRenderEffect final : public RenderEffect {
public:
    ClapRenderEffect(std::unique_ptr<host::ClapModule> module, std::unique_ptr<host::ClapInstance> instance)
        : module_(std::move(module)), instance_(std::move(instance)), infos_(instance_->Parameters()) {
        // Filled in the order of infos_, so one index serves both lists. CLAP's parameter info has
        // no unit field, hence the empty units. A stepped parameter spanning exactly 1, such as 0
        // to 1, counts as an on/off switch.
        for (const host::ClapParamInfo& p : infos_)
            parameters_.push_back({p.name, "", p.minValue, p.maxValue,
                                   (p.flags & CLAP_PARAM_IS_STEPPED) && p.maxValue - p.minValue == 1.0,
                                   Position(p, p.defaultValue)});
        // The render extension is optional, so a plug-in without it keeps its own mode. The
        // request is made here, ahead of activation.
        auto* offline = instance_->PluginExtension<clap_plugin_render_t>(CLAP_EXT_RENDER);
        if (offline) offline->set(instance_->Plugin(), CLAP_RENDER_OFFLINE);
    }
    // The instance runs code that lives in the module, so it has to go while the library is still
    // loaded.
    ~ClapRenderEffect() override { instance_.reset(); }

    std::string Name() const override { return module_->FirstDescriptor()->name; }
    const std::vector<RenderParameter>& Parameters() const override { return parameters_; }
    std::string DisplayText(int parameter, double position) const override {
        return instance_->ValueText(Info(parameter).id, Plain(Info(parameter), position));
    }
    double Position(int parameter, double plain) const override { return Position(Info(parameter), plain); }
    // Processing has not begun, so the value travels by a flush of one event at time 0 instead of
    // with a block.
    void SetBeforeStart(int parameter, double position) override {
        const host::ClapParamEvent event{Info(parameter).id, 0, Plain(Info(parameter), position)};
        instance_->Flush({&event, 1});
    }
    bool Start(int sampleRate, int maxBlockSize, std::string& error) override {
        // Activation comes first and announces blocks of 1 to maxBlockSize frames; processing is
        // started only if that succeeded.
        if (!instance_->Activate(sampleRate, 1, static_cast<uint32_t>(maxBlockSize)) || !instance_->StartProcessing()) {
            error = "the plug-in refused to start at " + std::to_string(sampleRate) + " Hz";
            return false;
        }
        return true;
    }
    bool Process(std::span<float* const> inputs, std::span<float* const> outputs, int frames,
                 std::span<const RenderChange> changes) override {
        // The vector is a member, so its storage is reused from block to block.
        events_.clear();
        for (const RenderChange& change : changes) {
            const host::ClapParamInfo& info = Info(change.parameter);
            events_.push_back({info.id, static_cast<uint32_t>(change.offset), Plain(info, change.position)});
        }
        return instance_->ProcessStereo(inputs.data(), outputs.data(), static_cast<uint32_t>(frames), events_);
    }
    void Stop() override { instance_->Deactivate(); }

private:
    const host::ClapParamInfo& Info(int parameter) const { return infos_[static_cast<std::size_t>(parameter)]; }
    // A linear knob's plain value and back, as the plug-in's own linear parameters map them.
    static double Plain(const host::ClapParamInfo& info, double position) {
        // With a range of 1 to 16, position 0.5 gives 15 * 0.5 + 1 = 8.5.
        return (info.maxValue - info.minValue) * position + info.minValue;
    }
    static double Position(const host::ClapParamInfo& info, double plain) {
        const double span = info.maxValue - info.minValue;
        // The inverse of Plain: (8.5 - 1) / 15 = 0.5. A parameter whose range is empty gets
        // position 0 instead of a division by zero.
        return span > 0.0 ? (plain - info.minValue) / span : 0.0;
    }

    // Declaration order matters: the constructor reads infos_ from instance_, so instance_ must be
    // initialised before it.
    std::unique_ptr<host::ClapModule> module_;
    std::unique_ptr<host::ClapInstance> instance_;
    std::vector<host::ClapParamInfo> infos_;
    std::vector<RenderParameter> parameters_;
    std::vector<host::ClapParamEvent> events_;
};

}  // namespace

std::unique_ptr<RenderEffect> LoadClapEffect(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // The error-code overload does not throw, so an unreadable path ends in the same message as a
    // missing one.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such CLAP module: " + file.string();
        return nullptr;
    }
    auto module = host::ClapModule::Load(file, error);
    if (!module) return nullptr;
    // Both the creation below and Name() dereference this descriptor, so an empty factory is
    // turned away here.
    if (!module->FirstDescriptor()) {
        error = file.string() + " holds no plug-in";
        return nullptr;
    }
    host::ClapInstance::Options options;
    options.hostName = "cranzel-render";
    auto instance = host::ClapInstance::Make(
        [&module](const clap_host_t* host) {
            return module->Factory().create_plugin(&module->Factory(), host, module->FirstDescriptor()->id);
        },
        options, error);
    if (!instance) return nullptr;
    return std::make_unique<ClapRenderEffect>(std::move(module), std::move(instance));
}

}  // namespace cranzel::render
