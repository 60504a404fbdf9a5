// Written by cranzel-page-fixtures from the plug-in's constants; do not edit here.
// After changing src/effect/cranzel_dsp.h or src/effect/crusher_voice.h, build and copy
// <build>/page-fixtures/web-js/control_mappings.js over this file (a test fails
// while the two differ).

// How a control's percentage becomes what the voice does: percent / 100 * scale + offset,
// each step in single precision.
export const kBitsFromResolution = { scale: 15, offset: 1 }; // bit depth
export const kHoldFromDownsample = { scale: 39, offset: 1 }; // hold length in frames
export const kGateHzFromGateRate = { scale: 20, offset: 0 }; // gate frequency in Hz
export const kGateMinRateHz = 0.05; // at or below it the gate stays open
