#pragma once
// What a render should come out as, worked out without the render tool: the same
// bundle loaded through the host support library, the same settings, the same
// 512-frame offline blocks of 32-bit samples (a mono input on both input channels).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound_file.h"

namespace cranzel::test {

// Plain values by parameter title, as the command line gives them.
using PlainSettings = std::vector<std::pair<std::string, double>>;

std::optional<Sound> ProcessDirectly(const Sound& input, const PlainSettings& settings, std::string& error);

}  // namespace cranzel::test
