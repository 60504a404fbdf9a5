#pragma once
// The Turtle that describes the LV2 bundle to hosts, written from a live plug-in
// object: its names, vendor and version from the configuration, its ports from the
// port layout the module itself uses, each parameter port's range, default, unit,
// display precision and fixed texts from the parameter objects.

#include <string>

namespace cranzel {

class IPlugLV2;

// [any thread] manifest.ttl: the plug-in and its two UIs, and where each is described.
std::string Lv2ManifestTurtle();

// Which of the editor's UIs a description lists.
enum class Lv2Uis {
    kEmbeddedAndWindow,  // the bundle as built: hosts that embed take the X11 UI
    kWindowOnly,         // for hosts that take an X11 UI they cannot embed over any other
};

// [any thread] The plug-in's description: the plug-in with its ports, and its UIs.
std::string Lv2PluginTurtle(const IPlugLV2& plug, Lv2Uis uis = Lv2Uis::kEmbeddedAndWindow);

}  // namespace cranzel
