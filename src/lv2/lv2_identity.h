#pragma once
// The plug-in's identity toward LV2 hosts. Hosts store the plug-in URI in their
// projects, so it never changes; the UI's URI and the file names inside the bundle
// are fixed with it. Everything else the description says (names, ports, ranges,
// version) comes from the plug-in's own configuration and parameter table.

namespace cranzel::lv2_identity {

// Under the vendor's own name ("orlinvex"); a URN, since the vendor publishes no web
// address that could later change hands.
inline constexpr const char* kPluginUri = "urn:orlinvex:cranzel";
inline constexpr const char* kUiUri = "urn:orlinvex:cranzel:ui";

// The plug-in class hosts file it under, besides lv2:Plugin: a lo-fi effect that
// reduces resolution and sample rate is what LV2 calls a distortion.
inline constexpr const char* kPluginClass = "DistortionPlugin";

// The files of the bundle, relative to its folder.
inline constexpr const char* kBinaryFile = "Cranzel.so";
inline constexpr const char* kDescriptionFile = "cranzel.ttl";

}  // namespace cranzel::lv2_identity
