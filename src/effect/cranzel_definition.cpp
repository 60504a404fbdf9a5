/*
 * Fills the framework's configuration record from the plug-in's constants and initialises single
 * parameters from the kCranzelParams table.
 */
#include "effect/cranzel_definition.h"

namespace cranzel {

PluginConfig MakeCranzelConfig() noexcept {
    PluginConfig config;
    config.paramCount = kNumParams;
    // Matches the single CaptureDefaultPreset call in the Cranzel constructor.
    config.presetCount = 1;
    config.channelIoSpec = "2-2";
    config.effectName = kCranzelName;
    config.productTitle = kCranzelName;
    config.vendorName = kCranzelVendorName;
    config.versionCode = kCranzelVersionCode;
    config.effectId = kCranzelEffectId;
    config.vendorId = kCranzelVendorId;
    config.latencySamples = 0;
    config.acceptsMidi = false;
    config.emitsMidi = false;
    config.usesMpe = false;
    config.chunkState = false;
    config.effectKind = 0;  // audio effect
    config.hasEditor = true;
    // The limits are a third and three times the default size, which keeps its aspect ratio.
    config.editorWidth = kCranzelEditorWidth;
    config.editorHeight = kCranzelEditorHeight;
    // Integer division drops the remainder: a width of 1000 would give a minimum of 333.
    config.editorMinWidth = kCranzelEditorWidth / 3;
    config.editorMaxWidth = kCranzelEditorWidth * 3;
    config.editorMinHeight = kCranzelEditorHeight / 3;
    config.editorMaxHeight = kCranzelEditorHeight * 3;
    config.hostCanResize = false;
    config.bundleId = "";
    config.appGroupId = "";
    return config;
}

void InitCranzelParam(int index, IParam& param) {
    // The index is not checked, and the cast would turn a negative one into a huge position, so
    // callers must stay within 0 to kNumParams - 1.
    const CranzelParamDefinition& definition = kCranzelParams[static_cast<std::size_t>(index)];
    // Index 4, for example, becomes "Volume" with default 100, range 0 to 100 and step 0.1.
    param.InitFloat(definition.name, definition.defaultValue, definition.minValue, definition.maxValue, definition.step,
                    kCranzelParamLabel, "", 0, ShapeLinear());
}

}  // namespace cranzel
