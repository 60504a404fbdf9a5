#pragma once
// The tags of the data messages between the plug-in and its page, in one place. The
// page's copy (web/js/message_tags.js) is written from these by cranzel-page-fixtures,
// and a test fails when the copy in the source tree differs.

namespace cranzel {

// Plug-in to page: the JSON description of every parameter, after each page load.
inline constexpr int kMsgTagParamDescription = -1;
// Page to plug-in: ask for a scope snapshot (its data and control tag are ignored).
inline constexpr int kMsgTagScopeRequest = 1;
// Plug-in to page: the scope snapshot.
inline constexpr int kMsgTagScopeData = 2;
// Plug-in to page: the saved file's path when a download finished, no data when it failed.
inline constexpr int kMsgTagDownloadResult = 3;

}  // namespace cranzel
