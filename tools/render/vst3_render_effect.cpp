// The VST 3 bundle as cranzel-render drives it: the host support's EffectInstance,
// positions handed as normalized values through IParameterChanges.

#include <cctype>

#include "effect_instance.h"
#include "host_application.h"
#include "parameter_changes.h"
#include "render_effect.h"
#include "vst3_module.h"

namespace cranzel::render {

// Compares whole titles and returns the first match in the order of Parameters(). The sizes are
// compared first because std::equal reads as many characters from the given title as the
// parameter's name has. The casts are needed because tolower is undefined for negative char
// values, which bytes outside ASCII can be.
int RenderEffect::Find(const std::string& title) const {
    const auto& parameters = Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string& name = parameters[i].title;
        if (name.size() == title.size() && std::equal(name.begin(), name.end(), title.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {
namespace Vst = Steinberg::Vst;

// Callers name a parameter by its index, the plug-in by its ParamID. descriptions_ and parameters_
// are filled in the same order and not changed afterwards, so one index serves both.
class Vst3RenderEffect final : public RenderEffect {
public:
    // Neither pointer may be null. The descriptions are read through the member effect_, since the
    // argument has been moved from by then.
    Vst3RenderEffect(std::unique_ptr<host::Vst3Module> module, std::unique_ptr<host::EffectInstance> effect)
        : module_(std::move(module)), effect_(std::move(effect)), descriptions_(effect_->Parameters()) {
        for (const host::ParameterDescription& p : descriptions_)
            parameters_.push_back({p.title, p.units, effect_->ToPlain(p.id, 0.0), effect_->ToPlain(p.id, 1.0),
                                   p.stepCount == 1, p.defaultNormalized});
    }
    // The effect goes first, while changes_ and the module holding its code still exist.
    ~Vst3RenderEffect() override { effect_.reset(); }

    std::string Name() const override { return effect_->ClassName(); }
    const std::vector<RenderParameter>& Parameters() const override { return parameters_; }
    std::string DisplayText(int parameter, double position) const override {
        return effect_->DisplayText(Id(parameter), position);
    }
    double Position(int parameter, double plain) const override { return effect_->ToNormalized(Id(parameter), plain); }
    void SetBeforeStart(int parameter, double position) override {
        effect_->Controller()->setParamNormalized(Id(parameter), position);
    }
    bool Start(int sampleRate, int maxBlockSize, std::string& error) override {
        return effect_->Start(sampleRate, maxBlockSize, Vst::kOffline, error);
    }
    bool Process(std::span<float* const> inputs, std::span<float* const> outputs, int frames,
                 std::span<const RenderChange> changes) override {
        // One list is reused for all blocks; without clearing, the previous block's changes would
        // be applied again. A block with no changes passes null instead of the empty list.
        changes_->Clear();
        for (const RenderChange& change : changes) changes_->Add(Id(change.parameter), change.offset, change.position);
        return effect_->Process(inputs, outputs, frames, changes.empty() ? nullptr : changes_.get());
    }
    void Stop() override { effect_->Stop(); }

private:
    // The index is not checked: a -1 from Find would become a huge offset, so callers must rule it
    // out first.
    Vst::ParamID Id(int parameter) const { return descriptions_[static_cast<std::size_t>(parameter)].id; }

    // Declared before effect_, and so destroyed after it, as members go in reverse order.
    std::unique_ptr<host::Vst3Module> module_;
    std::unique_ptr<host::EffectInstance> effect_;
    std::vector<host::ParameterDescription> descriptions_;
    std::vector<RenderParameter> parameters_;
    Steinberg::IPtr<host::ParameterChanges> changes_ = host::MakeHostObject<host::ParameterChanges>();
};

}  // namespace

// Returns null as soon as a step fails, with `error` handed to that step for the reason; a module
// already loaded is released on the way out. Moving the pointer into the result leaves the module
// object where it was when the effect was created from it.
std::unique_ptr<RenderEffect> LoadVst3Effect(const std::filesystem::path& bundle, std::string& error) {
    auto module = host::Vst3Module::Load(bundle, error);
    if (!module) return nullptr;
    auto context = host::MakeHostObject<host::HostApplication>("cranzel-render");
    auto effect = host::EffectInstance::Create(*module, context, error);
    if (!effect) return nullptr;
    return std::make_unique<Vst3RenderEffect>(std::move(module), std::move(effect));
}

}  // namespace cranzel::render
