#pragma once
// The names under which the MIDI-controller parameters appear in the host.

#include <string>

namespace cranzel {

// [ui] The name of controller `number` (0 to 127), e.g. "Modulation" or "Contr. 3".
std::string MidiControllerName(int number);

}  // namespace cranzel
