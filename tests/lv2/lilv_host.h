#pragma once
// A small LV2 host on lilv, as the tests drive the built Cranzel.lv2: the world is
// loaded from LV2_PATH (a folder of the test's own that links the bundle from the
// build tree, then the system's LV2 schemas), the plug-in is found by its URI and
// instantiated with a URID map and the largest block among its options, and every
// port is connected to a buffer of the host's.

#include <lilv/lilv.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cranzel::test {

inline constexpr const char* kCranzelLv2Uri = "urn:orlinvex:cranzel";

// The built bundle, build/<flavour>/Cranzel.lv2.
std::filesystem::path Lv2BundlePath();
// A folder that holds only a link to the built bundle; with the system's LV2 folder
// after it, the LV2_PATH the tests (and the tools they start) use.
std::string TestLv2Path();

class LilvHost {
public:
    // [ui] Sets LV2_PATH to TestLv2Path() and loads the world; Plugin() is null when
    // the URI is not found.
    LilvHost();
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    LilvWorld* World() const { return world_; }
    const LilvPlugin* Plugin() const { return plugin_; }
    // A URI node owned by the host, for lilv's queries.
    const LilvNode* Uri(const std::string& uri);

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::map<std::string, LilvNode*> nodes_;
};

// One running instance with host buffers on every port.
class Lv2Instance {
public:
    // [ui] Instantiated at `sampleRate`, told `maxBlock` as its largest block, every
    // control at its default. Null when instantiation fails.
    static std::unique_ptr<Lv2Instance> Create(LilvHost& host, double sampleRate, int maxBlock);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void Activate();
    void Deactivate();
    // [audio] `frames` frames (at most the largest block) from In into Out.
    void Run(int frames);

    // Control ports by symbol: the host's value.
    float& Control(const std::string& symbol);
    std::vector<float>& In(int channel) {
        return audio_[static_cast<std::size_t>(audioIn_[static_cast<std::size_t>(channel)])];
    }
    std::vector<float>& Out(int channel) {
        return audio_[static_cast<std::size_t>(audioOut_[static_cast<std::size_t>(channel)])];
    }
    LilvInstance* Instance() const { return instance_; }
    int PortCount() const { return static_cast<int>(controls_.size()); }
    // The URID the instance's map gave `uri` (mapping it now if it had not).
    uint32_t Urid(const char* uri) { return Map(&urids_, uri); }

private:
    Lv2Instance() = default;
    static uint32_t Map(void* handle, const char* uri);

    LilvInstance* instance_ = nullptr;
    bool active_ = false;
    std::map<std::string, uint32_t> urids_;
    std::vector<float> controls_;            // by port index
    std::vector<std::vector<float>> audio_;  // by port index (empty for control ports)
    std::vector<int> audioIn_, audioOut_;    // port indices
    std::map<std::string, int> symbols_;     // control symbol -> port index
};

}  // namespace cranzel::test
