#pragma once
// The parameter description the page receives after every load (message tag -1):
//
//   {"id":"params","params":[{"default":50.0,"display_type":0,"id":3,"max":100.0,
//    "min":0.0,"name":"Mix","rate":"control","type":"float"}, ...]}
//
// One entry per parameter in index order; compact JSON, members in ascending order
// of their names, so the text is the same byte for byte on every run and platform.
// "type" is absent for a parameter of kind None. The range and default carry at most
// six decimals: each goes through "%f" and back, as the page's own number display does.

#include <string>

namespace cranzel {

class IEditorDelegate;

// [ui] The description of every parameter of `delegate`, as JSON text. Names that are
// not valid UTF-8 (a name cut inside a character) have the broken bytes replaced.
std::string ParamDescriptionJson(const IEditorDelegate& delegate);

}  // namespace cranzel
