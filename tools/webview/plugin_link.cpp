#include "plugin_link.h"

#include <glib-unix.h>

#include "platform/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;

PluginLink::PluginLink(int fd, MessageHandler onMessage, std::function<void()> onClosed)
    : channel_(fd), onMessage_(std::move(onMessage)), onClosed_(std::move(onClosed)) {
    readSource_ = g_unix_fd_add(channel_.Fd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                &PluginLink::OnReadable, this);
}

PluginLink::~PluginLink() {
    if (readSource_) g_source_remove(readSource_);
    if (writeSource_) g_source_remove(writeSource_);
}

void PluginLink::Send(const nlohmann::json& message) {
    if (closed_) return;
    if (!channel_.Send(protocol::EncodeMessage(message))) {
        Fail();
        return;
    }
    if (channel_.HasPendingOutput() && !writeSource_)
        writeSource_ = g_unix_fd_add(channel_.Fd(), G_IO_OUT, &PluginLink::OnWritable, this);
}

void PluginLink::Ask(nlohmann::json question, AnswerHandler onAnswer) {
    if (closed_) return;
    const int64_t id = nextQuestionId_++;
    question["id"] = id;
    questions_.emplace(id, std::move(onAnswer));
    Send(question);
}

gboolean PluginLink::OnReadable(gint, GIOCondition, gpointer self) {
    auto* link = static_cast<PluginLink*>(self);
    link->Receive();
    if (!link->closed_) return G_SOURCE_CONTINUE;
    link->readSource_ = 0;
    return G_SOURCE_REMOVE;
}

gboolean PluginLink::OnWritable(gint, GIOCondition, gpointer self) {
    auto* link = static_cast<PluginLink*>(self);
    if (!link->channel_.Flush()) {
        link->writeSource_ = 0;
        link->Fail();
        return G_SOURCE_REMOVE;
    }
    if (link->channel_.HasPendingOutput()) return G_SOURCE_CONTINUE;
    link->writeSource_ = 0;
    return G_SOURCE_REMOVE;
}

void PluginLink::Receive() {
    std::vector<std::string> lines;
    const bool open = channel_.Receive(lines);
    for (const std::string& line : lines) {
        std::optional<nlohmann::json> message = protocol::DecodeMessage(line);
        if (!message) continue;
        if (protocol::StringMember(*message, protocol::kKind) == protocol::kAnswer) {
            const auto found = questions_.find(protocol::IntegerMember(*message, "id"));
            if (found == questions_.end()) continue;
            AnswerHandler handler = std::move(found->second);
            questions_.erase(found);
            handler(*message);
        } else {
            onMessage_(*message);
        }
        if (closed_) return;
    }
    if (!open) Fail();
}

void PluginLink::Fail() {
    if (closed_) return;
    closed_ = true;
    if (writeSource_) {
        g_source_remove(writeSource_);
        writeSource_ = 0;
    }
    questions_.clear();
    if (onClosed_) onClosed_();
}

}  // namespace cranzel::webview
