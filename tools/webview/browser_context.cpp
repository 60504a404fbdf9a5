#include "browser_context.h"

namespace cranzel::webview {

namespace {

WebKitWebContext* NewContext(const std::string& userDataFolder) {
    WebKitWebsiteDataManager* data =
        userDataFolder.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", userDataFolder.c_str(), "base-cache-directory",
                                              (userDataFolder + "/cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

}  // namespace

BrowserContext::BrowserContext(const std::string& userDataFolder)
    : context_(NewContext(userDataFolder)), scheme_(context_) {}

BrowserContext::~BrowserContext() { g_object_unref(context_); }

}  // namespace cranzel::webview
