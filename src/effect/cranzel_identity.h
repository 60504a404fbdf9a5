#pragma once
// Who the plug-in is, wherever a host or a project names it: its and its vendor's
// names and codes, the VST 3 class ID, the LV2 URIs and bundle file names, the CLAP
// plug-in ID and module names (the browser's folder in the user's data is the web
// view host's own, webview/browser_data_folder.h). Hosts store the class ID, the
// plug-in URI and the CLAP ID in their projects, so none of these ever changes. The
// format bindings build their own
// structures from these values (vst3/cranzel_class_info.h, the LV2 descriptors and
// the Turtle generator); the version is in effect/cranzel_version.h, written by the
// build. Data only, and no format's headers, so every layer can include it.

#include <cstdint>

#include "framework/plugin_config.h"

namespace cranzel {

// The plug-in's and the vendor's names wherever a host shows them (the configuration
// record, the VST 3 class and factory, the LV2 description).
inline constexpr const char* kCranzelName = "CRANZEL";
inline constexpr const char* kCranzelVendorName = "orlinvex";
// The plug-in's and the vendor's four-character codes; the VST 3 class ID ends with them.
inline constexpr int32_t kCranzelEffectId = FourCharCode("Crzl");
inline constexpr int32_t kCranzelVendorId = FourCharCode("Wqfr");

namespace identity {

// The VST 3 class ID as its four 32-bit words. The SDK lays them out in COM order on
// Windows (memory bytes 0D E7 AE F2 DE 00 4E 4F 57 71 66 72 43 72 7A 6C) and in plain
// order elsewhere; the text form F2AEE70D00DE4F4E5771667243727A6C is the same
// everywhere, so projects move between platforms.
inline constexpr uint32_t kClassIdWord1 = 0xF2AEE70D;
inline constexpr uint32_t kClassIdWord2 = 0x00DE4F4E;
inline constexpr uint32_t kClassIdWord3 = 0x57716672;
inline constexpr uint32_t kClassIdWord4 = 0x43727A6C;
static_assert(kClassIdWord3 == static_cast<uint32_t>(kCranzelVendorId) &&
                  kClassIdWord4 == static_cast<uint32_t>(kCranzelEffectId),
              "the class ID ends with the vendor's and the plug-in's codes");

}  // namespace identity

namespace lv2_identity {

// Under the vendor's own name; a URN, since the vendor publishes no web address that
// could later change hands. The UIs' URIs are fixed with the plug-in's: the X11 UI,
// which hosts embed, and the external UI, in a window of its own. Hosts list a
// plug-in's UIs in the order of their URIs: the external UI's sorts after the X11
// UI's, so a host that takes the first UI it can show meets the embedded one first.
inline constexpr const char* kPluginUri = "urn:orlinvex:cranzel";
inline constexpr const char* kUiUri = "urn:orlinvex:cranzel:ui";
inline constexpr const char* kExternalUiUri = "urn:orlinvex:cranzel:ui:window";

// The plug-in class hosts file it under, besides lv2:Plugin: a lo-fi effect that
// reduces resolution and sample rate is what LV2 calls a distortion.
inline constexpr const char* kPluginClass = "DistortionPlugin";

// The files of the bundle, relative to its folder.
inline constexpr const char* kBinaryFile = "Cranzel.so";
inline constexpr const char* kDescriptionFile = "cranzel.ttl";

}  // namespace lv2_identity

namespace clap_identity {

// The CLAP plug-in ID hosts store in projects, under the vendor's name as the LV2 URI is.
inline constexpr const char* kPluginId = "orlinvex.cranzel";
inline constexpr const char* kDescription = "A stereo lo-fi effect: sample hold, bits, gate, mix, clip, volume";

// The module, and the folder that holds it with the editor page and the browser
// helper (CLAP hosts look for modules in subfolders too).
inline constexpr const char* kModuleFile = "Cranzel.clap";
inline constexpr const char* kModuleFolder = "Cranzel";

}  // namespace clap_identity
}  // namespace cranzel
