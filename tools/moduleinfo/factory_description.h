#pragma once
// The moduleinfo.json description of a factory: the factory information and one
// entry per class, taken from what the factory itself reports, in the layout hosts
// read from Contents/Resources/moduleinfo.json.

#include <string>

#include <nlohmann/json.hpp>

#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel::tools {

// [ui] `moduleName` is the bundle's name; the module's version is the first class's.
nlohmann::ordered_json DescribeFactory(Steinberg::IPluginFactory& factory, const std::string& moduleName);

}  // namespace cranzel::tools
