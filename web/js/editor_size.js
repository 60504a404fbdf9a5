// Written by cranzel-page-fixtures from the plug-in's constants; do not edit here.
// After changing src/effect/cranzel_editor_size.h, build and copy
// <build>/page-fixtures/web-js/editor_size.js over this file (a test fails
// while the two differ).

// The editor's size in pixels at a scale of 1: the default the page is designed at,
// and the smallest and largest a host may make it.
export const kEditorWidth = 1024; // default width
export const kEditorHeight = 627; // default height
export const kEditorMinWidth = 341; // smallest width
export const kEditorMinHeight = 209; // smallest height
export const kEditorMaxWidth = 3072; // largest width
export const kEditorMaxHeight = 1881; // largest height
