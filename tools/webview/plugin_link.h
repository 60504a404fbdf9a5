#pragma once
// PluginLink: the helper's end of the socket to the plug-in, on the GLib main loop.
// Messages are dispatched as they arrive; questions carry an id and their answer
// reaches the callback given with the question. When the plug-in closes its end (or
// goes away), OnClosed runs once.
//
// The helper may end the conversation too (HangUp): the plug-in reads end of file,
// and the socket stays open here until the plug-in has closed its end, so that the
// helper counts the editor as open for as long as the plug-in does.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "webview/linux_line_channel.h"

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

    // Output the socket has not taken beyond which the plug-in counts as behind, and
    // the page's messages that may wait behind it: each sixteen of the largest page
    // messages, far more than a page has reason to post at once.
    static constexpr std::size_t kBehindBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxWaitingPageBytes = std::size_t{1} << 20;

    // [ui] Sends one message; output the socket does not take now leaves later.
    void Send(const nlohmann::json& message);
    // [ui] Sends the page's message `json` (its JSON text) as "message". While
    // the plug-in is behind, page messages wait in the link, and once more of them
    // wait than kMaxWaitingPageBytes the oldest give way to the newest: a page posting
    // without pause costs the helper a bounded amount of memory and never the link
    // (the plug-in reads a little per wake-up, to keep its host answering), and what
    // the page said last still arrives. Everything keeps its order.
    void SendPageMessage(std::string json);
    // [ui] Sends `question` with a fresh "id"; `onAnswer` receives the answer
    // with that id. Unanswered questions are dropped when the link closes.
    void Ask(nlohmann::json question, AnswerHandler onAnswer);
    // [ui] Ends the conversation from this side: nothing more is sent, what
    // arrives is dropped, and OnClosed runs once the plug-in has closed its end.
    void HangUp();

private:
    static gboolean OnReadable(gint fd, GIOCondition condition, gpointer self);
    static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);
    // A line for the plug-in that came while page messages were waiting.
    struct Waiting {
        std::string text;  // a page message's JSON text, or any other message's line
        bool pageMessage;
    };

    void Receive();
    void Fail();
    // Nothing more leaves: output still pending stays unsent, and unanswered
    // questions and waiting page messages are dropped.
    void StopSending();
    bool Behind() const noexcept { return channel_.PendingOutputBytes() > kBehindBytes; }
    void Write(const std::string& line);
    void PassWaitingOn();

    platform::LineChannel channel_;
    MessageHandler onMessage_;
    std::function<void()> onClosed_;
    guint readSource_ = 0;
    guint writeSource_ = 0;
    bool closed_ = false;
    bool hungUp_ = false;
    int64_t nextQuestionId_ = 1;
    std::unordered_map<int64_t, AnswerHandler> questions_;
    std::deque<Waiting> waiting_;
    std::size_t waitingPageBytes_ = 0;
};

}  // namespace cranzel::webview
