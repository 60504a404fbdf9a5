// Written by cranzel-page-fixtures from the plug-in's constants; do not edit here.
// After changing src/editor/message_tags.h, build and copy
// <build>/page-fixtures/web-js/message_tags.js over this file (a test fails
// while the two differ).

// Tags of the data messages exchanged with the plug-in.
export const kTagParamDescription = -1; // plug-in to page: JSON description of every parameter
export const kTagScopeRequest = 1; // page to plug-in: ask for a scope snapshot
export const kTagScopeData = 2; // plug-in to page: the snapshot
export const kTagDownloadResult = 3; // plug-in to page: saved file path, or no data when saving failed
