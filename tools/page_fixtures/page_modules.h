#pragma once
// The page's modules that repeat plug-in facts, written from the plug-in's own
// constants: the message tags, each control's percent-to-target mapping and the
// editor's size. The
// source tree keeps a copy under web/js; a test compares that copy with these.

#include <string>

namespace cranzel::fixtures {

// [any thread] The text of web/js/message_tags.js.
std::string MessageTagsModule();

// [any thread] The text of web/js/control_mappings.js.
std::string ControlMappingsModule();

// [any thread] The text of web/js/editor_size.js.
std::string EditorSizeModule();

// [any thread] The text of web/styles/editor_size.css.
std::string EditorSizeStyle();

}  // namespace cranzel::fixtures
