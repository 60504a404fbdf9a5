#pragma once
// PluginLink: the helper's end of the socket to the plug-in, on the GLib main loop.
// Messages are dispatched as they arrive; questions carry an id and their answer
// reaches the callback given with the question. When the plug-in closes its end (or
// goes away), OnClosed runs once.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "platform/linux_line_channel.h"

namespace cranzel::webview {

class PluginLink {
public:
    using MessageHandler = std::function<void(const nlohmann::json& message)>;
    using AnswerHandler = std::function<void(const nlohmann::json& answer)>;

    // [ui] Takes over the connected socket `fd`.
    PluginLink(int fd, MessageHandler onMessage, std::function<void()> onClosed);
    ~PluginLink();
    PluginLink(const PluginLink&) = delete;
    PluginLink& operator=(const PluginLink&) = delete;

    // [ui] Sends one message; output the socket does not take now leaves later.
    void Send(const nlohmann::json& message);
    // [ui] Sends `question` with a fresh "id"; `onAnswer` receives the answer
    // with that id. Unanswered questions are dropped when the link closes.
    void Ask(nlohmann::json question, AnswerHandler onAnswer);

private:
    static gboolean OnReadable(gint fd, GIOCondition condition, gpointer self);
    static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);
    void Receive();
    void Fail();

    platform::LineChannel channel_;
    MessageHandler onMessage_;
    std::function<void()> onClosed_;
    guint readSource_ = 0;
    guint writeSource_ = 0;
    bool closed_ = false;
    int64_t nextQuestionId_ = 1;
    std::unordered_map<int64_t, AnswerHandler> questions_;
};

}  // namespace cranzel::webview
