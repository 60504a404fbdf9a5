/*
 * Writes the parameter values as a flat run of doubles in index order and reads them back, and
 * builds presets on the same round trip, so a preset is a named state chunk. Recalling a slot
 * loads it when it is filled and captures the current values into it when it is empty. The
 * remaining virtual methods are neutral defaults that a derived class can override.
 */
#include "framework/plugin_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/trace.h"

namespace cranzel {
namespace {
constexpr int kValueBytes = static_cast<int>(sizeof(double));
constexpr const char* kUserPresetName = "user preset";
}  // namespace

IPluginBase::IPluginBase(int nParams, int nPresets)
    : WebViewEditorDelegate(nParams), presetSlots_(static_cast<std::size_t>(std::max(nPresets, 0))) {}

IPluginBase::~IPluginBase() = default;

void IPluginBase::NotifyHostParamDetailsChanged() {}

bool IPluginBase::SerializeParams(StateChunk& chunk) const {
    for (int i = 0; i < NParams(); ++i) {
        const IParam& param = *GetParam(i);
        const double value = param.GetValue();
        CRANZEL_TRACE("%d %s %f", i, param.Name(), value);
        // Stops at the first failed append; the values before it stay in the chunk.
        if (!chunk.Put(value)) return false;
    }
    return true;
}

int IPluginBase::UnserializeParams(const StateChunk& chunk, int startPos) {
    int pos = startPos;
    for (int i = 0; i < NParams() && pos >= 0; ++i) {
        IParam& param = *GetParam(i);
        double value = 0.0;
        // In 64 bits: a start position near the int limit must not wrap past the size.
        if (static_cast<int64_t>(pos) + kValueBytes > chunk.Size()) {
            // Five parameters read from a 32-byte chunk at 0: four are set, then 32 + 8 exceeds 32
            // and the result is -1. The four keep their new values.
            pos = -1;
            break;
        }
        pos = chunk.Get(value, pos);
        // SetValue constrains the stored number, so a chunk cannot put a parameter outside its
        // range.
        param.SetValue(value);
        CRANZEL_TRACE("%d %s %f", i, param.Name(), param.GetValue());
    }
    NotifyAllParamsChanged(kSourcePreset);
    return pos;
}

bool IPluginBase::WriteExtraState(StateChunk&) const { return true; }

int IPluginBase::ReadExtraState(const StateChunk&, int startPos) { return startPos; }

void IPluginBase::ReservedPluginBaseHook() {}

void IPluginBase::OnPresetRecalled() {}

void IPluginBase::CaptureDefaultPreset() {
    const auto slot =
        std::find_if(presetSlots_.begin(), presetSlots_.end(), [](const PresetSlot& s) { return !s.initialized; });
    if (slot == presetSlots_.end()) return;
    slot->initialized = true;
    std::snprintf(slot->name, sizeof slot->name, "%s", "Default");
    SerializeParams(slot->chunk);
}

bool IPluginBase::RecallPreset(int index) {
    if (index < 0 || index >= NPresets()) return false;
    PresetSlot& slot = presetSlots_[static_cast<std::size_t>(index)];
    bool ok = false;
    if (slot.initialized) {
        ok = UnserializeParams(slot.chunk, 0) > 0;
    } else {
        slot.initialized = true;
        // Counted before renaming, so the slot's own old name takes part.
        const auto userPresets = std::count_if(presetSlots_.begin(), presetSlots_.end(), [](const PresetSlot& s) {
            return std::strstr(s.name, kUserPresetName) != nullptr;
        });
        // With two slots already named this way, the next becomes "user preset 3".
        std::snprintf(slot.name, sizeof slot.name, "%s %d", kUserPresetName, static_cast<int>(userPresets) + 1);
        ok = SerializeParams(slot.chunk);
    }
    if (ok) {
        // The index moves before the hooks run, so an override of OnPresetRecalled already sees
        // the new CurrentPresetIndex.
        currentPresetIndex_ = index;
        OnPresetRecalled();
        OnStateRestored();
    }
    return ok;
}

}  // namespace cranzel
