// The module's UI side toward LV2 hosts: the descriptors of its two UIs and the calls
// hosts make on them. The X11 UI, for hosts that embed, needs the plug-in instance
// (instance access) and a parent window; the external UI, for hosts that cannot
// embed, needs the instance and opens a window of its own. Without what it needs a
// UI is refused and the plug-in runs without it.

#include <exception>
#include <string_view>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "effect/cranzel_identity.h"
#include "lv2/editor_ui.h"
#include "lv2/external_editor_ui.h"
#include "lv2/lv2_features.h"
#include "lv2/lv2_instance.h"

namespace cranzel::lv2_entry {
namespace {

// [ui] The plug-in instance a UI is asked for: null unless the call is for this
// plug-in, has somewhere to put the widget, and the host gave instance access (the
// feature's data is the LV2_Handle the plug-in returned).
IPlugLV2* PluginOfCall(const char* pluginUri, const LV2UI_Widget* widget, const LV2_Feature* const* features) noexcept {
    if (!pluginUri || std::string_view(pluginUri) != lv2_identity::kPluginUri || !widget) return nullptr;
    return PluginOfHandle(const_cast<void*>(Lv2FeatureData(features, LV2_INSTANCE_ACCESS_URI)));
}

// [ui] Either UI, the host's until cleanup.
template <class Ui>
void Cleanup(LV2UI_Handle handle) noexcept {
    try {
        std::unique_ptr<Ui> gone(static_cast<Ui*>(handle));
    } catch (const std::exception&) {}
}

// [ui]
template <class Ui>
void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) noexcept {
    try {
        static_cast<Ui*>(handle)->PortEvent(port, bufferSize, format, buffer);
    } catch (const std::exception&) {}
}

// ---- The X11 UI --------------------------------------------------------------------

// [ui]
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function writeFunction, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) noexcept {
    IPlugLV2* plug = PluginOfCall(pluginUri, widget, features);
    const auto parent = reinterpret_cast<uintptr_t>(Lv2FeatureData(features, LV2_UI__parent));
    if (!plug || parent == 0) return nullptr;
    Lv2EditorUi::HostSide host;
    host.write = writeFunction;
    host.controller = controller;
    host.resize = static_cast<const LV2UI_Resize*>(Lv2FeatureData(features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*>(Lv2FeatureData(features, LV2_UI__touch));
    try {
        std::unique_ptr<Lv2EditorUi> ui = Lv2EditorUi::Open(*plug, static_cast<X11ChildWindow::WindowId>(parent), host);
        if (!ui) return nullptr;
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->Widget()));
        return ui.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// [ui] 0: keep calling.
int Idle(LV2UI_Handle handle) noexcept {
    try {
        static_cast<Lv2EditorUi*>(handle)->Idle();
    } catch (const std::exception&) {}
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {Idle};

// [any thread]
const void* ExtensionData(const char* uri) noexcept {
    if (uri && std::string_view(uri) == LV2_UI__idleInterface) return &kIdleInterface;
    return nullptr;
}

const LV2UI_Descriptor kUiDescriptor = {lv2_identity::kUiUri, Instantiate, Cleanup<Lv2EditorUi>, PortEvent<Lv2EditorUi>,
                                        ExtensionData};

// ---- The external UI ---------------------------------------------------------------

// [ui]
LV2UI_Handle InstantiateExternal(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                                 LV2UI_Write_Function writeFunction, LV2UI_Controller controller, LV2UI_Widget* widget,
                                 const LV2_Feature* const* features) noexcept {
    IPlugLV2* plug = PluginOfCall(pluginUri, widget, features);
    if (!plug) return nullptr;
    Lv2ExternalEditorUi::HostSide host;
    host.write = writeFunction;
    host.controller = controller;
    host.touch = static_cast<const LV2UI_Touch*>(Lv2FeatureData(features, LV2_UI__touch));
    // Hosts offer the feature under its current URI or the older one, with the same data.
    const void* external = Lv2FeatureData(features, kExternalUiHostUri);
    if (!external) external = Lv2FeatureData(features, kExternalUiLegacyUri);
    host.external = static_cast<const Lv2ExternalUiHost*>(external);
    try {
        std::unique_ptr<Lv2ExternalEditorUi> ui = Lv2ExternalEditorUi::Open(*plug, host);
        if (!ui) return nullptr;
        *widget = ui->Widget();
        return ui.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// [any thread] The host drives the external UI through its widget, not an interface.
const void* ExtensionDataExternal(const char*) noexcept { return nullptr; }

const LV2UI_Descriptor kExternalUiDescriptor = {lv2_identity::kExternalUiUri, InstantiateExternal,
                                                Cleanup<Lv2ExternalEditorUi>, PortEvent<Lv2ExternalEditorUi>,
                                                ExtensionDataExternal};

}  // namespace
}  // namespace cranzel::lv2_entry

// The embedded UI first: hosts that look UIs up by index meet it first.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    switch (index) {
        case 0: return &cranzel::lv2_entry::kUiDescriptor;
        case 1: return &cranzel::lv2_entry::kExternalUiDescriptor;
        default: return nullptr;
    }
}
