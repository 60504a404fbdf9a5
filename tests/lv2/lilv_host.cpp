/*
 * Loads a lilv world in which the plug-in is looked up by URI, then wires an instance of it to
 * memory the host owns. Create instantiates first and connects the ports afterwards, and Activate,
 * Run and Deactivate pass straight on to lilv. Samples and control values travel through audio_
 * and controls_, whose addresses the plug-in is given, so neither may be resized once Create has
 * connected them.
 */
#include "lilv_host.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace cranzel::test {

std::filesystem::path Lv2BundlePath() { return CRANZEL_LV2_BUNDLE_DIR; }

std::string TestLv2Path() {
    const std::filesystem::path folder = std::filesystem::path(CRANZEL_LV2_TEST_DIR) / "lv2-path";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto link = folder / "Cranzel.lv2";
    // is_symlink looks at the link itself and not its target, so a link left by an earlier call or
    // run is kept. Errors go into `error` and do not throw; a link that could not be made shows
    // later as a null Plugin().
    if (!std::filesystem::is_symlink(link, error))
        std::filesystem::create_directory_symlink(Lv2BundlePath(), link, error);
    return folder.string() + ":" + CRANZEL_LV2_SCHEMA_DIR;
}

LilvHost::LilvHost() {
    // Has to precede lilv_world_load_all, which searches the folders in this variable. The final 1
    // replaces any LV2_PATH the caller's environment already had.
    setenv("LV2_PATH", TestLv2Path().c_str(), 1);
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world_);
    plugin_ = lilv_plugins_get_by_uri(plugins, Uri(kCranzelLv2Uri));
}

LilvHost::~LilvHost() {
    // Nodes belong to the world they were made in, so they are freed before it. plugin_ points
    // into the world and is not freed separately.
    for (auto& [uri, node] : nodes_) lilv_node_free(node);
    lilv_world_free(world_);
}

const LilvNode* LilvHost::Uri(const std::string& uri) {
    // The null is a placeholder that is filled in only for a new key, so asking again for the same
    // URI returns the same node.
    auto [it, added] = nodes_.try_emplace(uri, nullptr);
    if (added) it->second = lilv_new_uri(world_, uri.c_str());
    return it->second;
}

uint32_t Lv2Instance::Map(void* handle, const char* uri) {
    auto& urids = *static_cast<std::map<std::string, uint32_t>*>(handle);
    // Numbers run from 1 because size() is taken before the insertion, and 0 means "no URID" in
    // LV2. With two URIs mapped, a third gets 3; a known URI keeps its number.
    auto [it, added] = urids.try_emplace(uri, static_cast<uint32_t>(urids.size() + 1));
    return it->second;
}

std::unique_ptr<Lv2Instance> Lv2Instance::Create(LilvHost& host, double sampleRate, int maxBlock) {
    const LilvPlugin* plugin = host.Plugin();
    if (!plugin) return nullptr;
    std::unique_ptr<Lv2Instance> self(new Lv2Instance());
    LV2_URID_Map map{&self->urids_, &Lv2Instance::Map};
    const int32_t maxBlockValue = maxBlock;
    // The type and size describe the int32_t that maxBlockValue holds, and the zeroed entry ends
    // the list.
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, Map(&self->urids_, LV2_BUF_SIZE__maxBlockLength),
                                           sizeof(int32_t), Map(&self->urids_, LV2_ATOM__Int), &maxBlockValue},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
    self->instance_ = lilv_plugin_instantiate(plugin, sampleRate, features);
    // Returning here destroys `self`, whose destructor does nothing while instance_ is null.
    if (!self->instance_) return nullptr;

    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Both outer vectors get their full size before the loop hands out addresses; growing them
    // inside it would move the floats already connected.
    self->controls_.assign(count, 0.0f);
    self->audio_.resize(count);
    std::vector<float> defaults(count, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    const LilvNode* audioClass = host.Uri(LILV_URI_AUDIO_PORT);
    const LilvNode* inputClass = host.Uri(LILV_URI_INPUT_PORT);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            // Indices are appended in port order. With inputs at ports 0 and 1 and outputs at 2
            // and 3, audioOut_ is {2, 3} and Out(1) is audio_[3].
            self->audio_[i].assign(static_cast<std::size_t>(maxBlock), 0.0f);
            (lilv_port_is_a(plugin, port, inputClass) ? self->audioIn_ : self->audioOut_)
                .push_back(static_cast<int>(i));
            lilv_instance_connect_port(self->instance_, i, self->audio_[i].data());
        } else {
            self->controls_[i] = defaults[i];
            self->symbols_[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = static_cast<int>(i);
            lilv_instance_connect_port(self->instance_, i, &self->controls_[i]);
        }
    }
    return self;
}

Lv2Instance::~Lv2Instance() {
    if (!instance_) return;
    if (active_) lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

void Lv2Instance::Activate() {
    lilv_instance_activate(instance_);
    active_ = true;
}

void Lv2Instance::Deactivate() {
    lilv_instance_deactivate(instance_);
    active_ = false;
}

void Lv2Instance::Run(int frames) { lilv_instance_run(instance_, static_cast<uint32_t>(frames)); }

float& Lv2Instance::Control(const std::string& symbol) {
    const auto it = symbols_.find(symbol);
    // A misspelt symbol throws, where operator[] on the map would add it and silently answer with
    // port 0.
    if (it == symbols_.end()) throw std::out_of_range("no control port " + symbol);
    return controls_[static_cast<std::size_t>(it->second)];
}

}  // namespace cranzel::test
