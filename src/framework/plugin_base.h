#pragma once
// IPluginBase: the format-neutral base of every plug-in object. Turns the parameter
// values into the flat state chunk and back, keeps the preset slots, and carries the
// plug-in's identity and the host's identity.
//
// Parameter state layout, a stored format that projects depend on: for each parameter
// index i, at byte offset 8 × i, the plain value as a little-endian IEEE 754 double.
// No header, no count, no version: five parameters give exactly 40 bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/web_view_editor_delegate.h"
#include "framework/state_chunk.h"

namespace cranzel {

struct PresetSlot {
    bool initialized = false;
    char name[256] = "empty";
    StateChunk chunk;
};

class IPluginBase : public WebViewEditorDelegate {
public:
    // [ui] nParams parameters and nPresets empty preset slots.
    IPluginBase(int nParams, int nPresets);
    ~IPluginBase() override;

    // Slots 36 to 42.
    virtual void NotifyHostParamDetailsChanged();  // 36 [ui]: does nothing
    // [ui] Appends the parameter state; false when the chunk could not grow.
    virtual bool SerializeParams(StateChunk& chunk) const;  // 37
    // [ui] Reads the state from startPos; the position after it, or -1 when it ended
    // early. Every parameter is reported changed (source Preset) in any case; a
    // negative startPos reads nothing and is returned as it is.
    virtual int UnserializeParams(const StateChunk& chunk, int startPos);  // 38
    virtual bool WriteExtraState(StateChunk& chunk) const;                 // 39 [ui]: appends nothing, true
    virtual int ReadExtraState(const StateChunk& chunk, int startPos);     // 40 [ui]: returns startPos
    virtual void ReservedPluginBaseHook();                                 // 41: never called
    virtual void OnPresetRecalled();                                       // 42 [ui]: does nothing

    // [ui, once, last step of the plug-in constructor] The first empty slot takes the
    // current (default) values under the name "Default".
    void CaptureDefaultPreset();
    // [ui] Recalls preset `index`; an empty slot captures the current values instead and
    // is named "user preset N". False for an index outside the slots.
    bool RecallPreset(int index);

    // [ui]
    int NPresets() const noexcept { return static_cast<int>(presetSlots_.size()); }
    const PresetSlot& GetPreset(int index) const noexcept { return presetSlots_[static_cast<std::size_t>(index)]; }
    int CurrentPresetIndex() const noexcept { return currentPresetIndex_; }

    // [any thread] Identity, filled by the API base constructor.
    const std::string& EffectName() const noexcept { return effectName_; }
    const std::string& ProductTitle() const noexcept { return productTitle_; }
    const std::string& VendorName() const noexcept { return vendorName_; }
    int32_t VersionCode() const noexcept { return versionCode_; }
    int32_t EffectId() const noexcept { return effectId_; }
    int32_t VendorId() const noexcept { return vendorId_; }
    bool HasEditor() const noexcept { return hasEditor_; }
    bool HostCanResize() const noexcept { return hostCanResize_; }
    bool ChunkState() const noexcept { return chunkState_; }
    const std::string& BundleId() const noexcept { return bundleId_; }
    const std::string& AppGroupId() const noexcept { return appGroupId_; }

    // [any thread, after SetHost] The host, filled by SetHost (API base).
    const std::string& HostName() const noexcept { return hostName_; }
    int32_t HostKind() const noexcept { return hostKind_; }  // -1 until identified
    int32_t HostVersion() const noexcept { return hostVersion_; }

protected:
    std::string effectName_;
    std::string productTitle_;
    std::string vendorName_;
    int32_t versionCode_ = 0;
    int32_t effectId_ = 0;
    int32_t vendorId_ = 0;
    bool hasEditor_ = false;
    bool hostCanResize_ = false;
    bool chunkState_ = false;
    std::string bundleId_;
    std::string appGroupId_;

    std::string hostName_;
    int32_t hostKind_ = -1;
    int32_t hostVersion_ = 0;

private:
    std::vector<PresetSlot> presetSlots_;
    int currentPresetIndex_ = 0;
};

}  // namespace cranzel
