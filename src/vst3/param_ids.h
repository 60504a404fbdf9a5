#pragma once
// The IDs the host sees besides the plug-in's own parameters (whose ID is their
// index). Hosts store them in projects and automation, so they never change.

#include "pluginterfaces/vst/vsttypes.h"

namespace cranzel {

inline constexpr Steinberg::Vst::ParamID kBypassParamId = 0x10000;
// The program list the preset names are read from.
inline constexpr Steinberg::Vst::ProgramListID kPresetListId = 0x10001;

// MIDI-controller parameters: ID = kMidiControllerParamBase + channel × 130 + controller,
// controller 0-127 a control change, 128 channel aftertouch, 129 pitch bend.
inline constexpr Steinberg::Vst::ParamID kMidiControllerParamBase = 0x10002;
inline constexpr int kMidiControllersPerChannel = 130;
inline constexpr int kChannelAftertouchController = 128;
inline constexpr int kPitchBendController = 129;
// Controller parameters exist for the first channel only.
inline constexpr int kMidiControllerChannels = 1;

}  // namespace cranzel
