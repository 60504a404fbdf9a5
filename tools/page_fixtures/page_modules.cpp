#include "page_modules.h"

#include <charconv>
#include <string_view>

#include "editor/message_tags.h"
#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "effect/crusher_voice.h"

namespace cranzel::fixtures {
namespace {

std::string Header(std::string_view source, std::string_view file, std::string_view folder = "web-js") {
    return "// Written by cranzel-page-fixtures from the plug-in's constants; do not edit here.\n"
           "// After changing " +
           std::string(source) +
           ", build and copy\n"
           "// <build>/page-fixtures/" +
           std::string(folder) + "/" + std::string(file) +
           " over this file (a test fails\n"
           "// while the two differ).\n";
}

// The shortest text that reads back as the same float, which Math.fround recovers.
std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Mapping(std::string_view name, PercentToTarget mapping, std::string_view what) {
    return "export const " + std::string(name) + " = { scale: " + FloatText(mapping.scale) +
           ", offset: " + FloatText(mapping.offset) + " }; // " + std::string(what) + "\n";
}

}  // namespace

std::string MessageTagsModule() {
    return Header("src/editor/message_tags.h", "message_tags.js") +
           "\n// Tags of the data messages exchanged with the plug-in.\n"
           "export const kTagParamDescription = " +
           std::to_string(kMsgTagParamDescription) +
           "; // plug-in to page: JSON description of every parameter\n"
           "export const kTagScopeRequest = " +
           std::to_string(kMsgTagScopeRequest) +
           "; // page to plug-in: ask for a scope snapshot\n"
           "export const kTagScopeData = " +
           std::to_string(kMsgTagScopeData) +
           "; // plug-in to page: the snapshot\n"
           "export const kTagDownloadResult = " +
           std::to_string(kMsgTagDownloadResult) +
           "; // plug-in to page: saved file path, or no data when saving failed\n";
}

std::string ControlMappingsModule() {
    return Header("src/effect/cranzel_dsp.h or src/effect/crusher_voice.h", "control_mappings.js") +
           "\n// How a control's percentage becomes what the voice does: percent / 100 * scale + offset,\n"
           "// each step in single precision.\n" +
           Mapping("kBitsFromResolution", kBitsFromResolution, "bit depth") +
           Mapping("kHoldFromDownsample", kHoldFromDownsample, "hold length in frames") +
           Mapping("kGateHzFromGateRate", kGateHzFromGateRate, "gate frequency in Hz") +
           "export const kGateMinRateHz = " + FloatText(kGateMinRate) + "; // at or below it the gate stays open\n";
}

std::string EditorSizeModule() {
    const PluginConfig config = MakeCranzelConfig();
    auto line = [](std::string_view name, int32_t value, std::string_view what) {
        return "export const " + std::string(name) + " = " + std::to_string(value) + "; // " + std::string(what) + "\n";
    };
    return Header("src/effect/cranzel_editor_size.h", "editor_size.js") +
           "\n// The editor's size in pixels at a scale of 1: the default the page is designed at,\n"
           "// and the smallest and largest a host may make it.\n" +
           line("kEditorWidth", config.editorWidth, "default width") +
           line("kEditorHeight", config.editorHeight, "default height") +
           line("kEditorMinWidth", config.editorMinWidth, "smallest width") +
           line("kEditorMinHeight", config.editorMinHeight, "smallest height") +
           line("kEditorMaxWidth", config.editorMaxWidth, "largest width") +
           line("kEditorMaxHeight", config.editorMaxHeight, "largest height");
}

std::string EditorSizeStyle() {
    const PluginConfig config = MakeCranzelConfig();
    std::string header = Header("src/effect/cranzel_editor_size.h", "editor_size.css", "web-styles");
    // The same words as a CSS comment.
    std::string comment = "/*";
    for (std::size_t at = 0; at < header.size();) {
        const std::size_t end = header.find('\n', at);
        comment += (at == 0 ? " " : "   ") + header.substr(at + 3, end - at - 3) + "\n";
        at = end + 1;
    }
    comment.back() = ' ';
    comment += "*/\n";
    return comment +
           "\n/* The editor's default size in pixels, the size one design unit (--u) is one pixel at. */\n"
           ":root {\n"
           "  --editor-width: " +
           std::to_string(config.editorWidth) +
           ";\n"
           "  --editor-height: " +
           std::to_string(config.editorHeight) +
           ";\n"
           "}\n";
}

}  // namespace cranzel::fixtures
