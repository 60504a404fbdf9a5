#pragma once
// The two inputs of the page tests, made by the plug-in's own code: the parameter
// description exactly as a page load sends it, and a scope snapshot of a known
// signal rendered through the block processing.

#include <string>

#include "effect/scope_feed.h"

namespace cranzel::fixtures {

// [any thread] The JSON text OnPageLoaded hands to SendDataToEditor (tag -1) for the plug-in's
// five parameters at their defaults.
std::string CapturedParamDescription();

// [any thread] The snapshot the scope request answers after 16 blocks of 512 frames at 48 kHz of a
// 110 Hz sine (0.8 left, 0.6 right), fully wet at the other defaults: a quantised
// staircase with flat steps, and its peak.
ScopeSnapshot RenderedScopeSnapshot();

}  // namespace cranzel::fixtures
