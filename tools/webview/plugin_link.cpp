/*
 * Moves messages both ways over one socket, driven by GLib watches for reading and writing. Lines
 * go straight to the channel until a page message finds it behind; from then on everything joins
 * waiting_, which OnWritable drains in order as the socket takes output. Receive gives an answer
 * to the handler stored under its id and other messages to onMessage_. A failed read, write or
 * flush ends in Fail, which marks the link closed, so later sends do nothing.
 */
#include "plugin_link.h"

#include <glib-unix.h>
#include <sys/socket.h>

#include "webview/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;

namespace {

// The line that carries one of the page's messages to the plug-in.
std::string EncodePageMessage(std::string json) {
    return protocol::EncodeMessage({{protocol::kKind, protocol::kMessage}, {"json", std::move(json)}});
}

}  // namespace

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
    if (closed_ || hungUp_) return;
    std::string line = protocol::EncodeMessage(message);
    if (waiting_.empty())
        Write(line);
    else
        waiting_.push_back({std::move(line), false});  // after the page messages before it
}

void PluginLink::SendPageMessage(std::string json) {
    if (closed_ || hungUp_) return;
    if (waiting_.empty() && !Behind()) {
        Write(EncodePageMessage(std::move(json)));
        return;
    }
    // Only page text counts toward the bound. With 1,048,000 bytes waiting, a new 1,000-byte
    // message makes 1,049,000, above 1,048,576, so the oldest page messages go until the sum fits.
    waitingPageBytes_ += json.size();
    waiting_.push_back({std::move(json), true});
    // Page messages are all the link may drop; the others are few and small.
    for (auto it = waiting_.begin(); waitingPageBytes_ > kMaxWaitingPageBytes && it != waiting_.end();) {
        if (!it->pageMessage) {
            ++it;
            continue;
        }
        waitingPageBytes_ -= it->text.size();
        it = waiting_.erase(it);
    }
    if (!writeSource_) writeSource_ = g_unix_fd_add(channel_.Fd(), G_IO_OUT, &PluginLink::OnWritable, this);
}

void PluginLink::Write(const std::string& line) {
    if (!channel_.Send(line)) {
        Fail();
        return;
    }
    if (channel_.HasPendingOutput() && !writeSource_)
        writeSource_ = g_unix_fd_add(channel_.Fd(), G_IO_OUT, &PluginLink::OnWritable, this);
}

void PluginLink::PassWaitingOn() {
    while (!closed_ && !waiting_.empty() && !Behind()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.pageMessage) {
            // Counted off before the move, which leaves the text's size unspecified.
            waitingPageBytes_ -= next.text.size();
            Write(EncodePageMessage(std::move(next.text)));
        } else {
            Write(next.text);
        }
    }
}

void PluginLink::Ask(nlohmann::json question, AnswerHandler onAnswer) {
    if (closed_ || hungUp_) return;
    const int64_t id = nextQuestionId_++;
    question["id"] = id;
    // Stored before sending: if Send fails, StopSending clears the handler with the rest and it is
    // never called.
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
        // Zeroed first so that StopSending does not remove the source now being dispatched; the
        // return value removes it.
        link->writeSource_ = 0;
        link->Fail();
        return G_SOURCE_REMOVE;
    }
    link->PassWaitingOn();
    if (link->closed_) return G_SOURCE_REMOVE;  // Fail removed this source already
    if (link->channel_.HasPendingOutput() || !link->waiting_.empty()) return G_SOURCE_CONTINUE;
    link->writeSource_ = 0;
    return G_SOURCE_REMOVE;
}

// Only writing ends here: readSource_ stays, so Receive can still see the plug-in's end of file
// and call Fail.
void PluginLink::HangUp() {
    if (closed_ || hungUp_) return;
    hungUp_ = true;
    StopSending();
    ::shutdown(channel_.Fd(), SHUT_WR);
}

void PluginLink::StopSending() {
    if (writeSource_) {
        g_source_remove(writeSource_);
        writeSource_ = 0;
    }
    questions_.clear();
    waiting_.clear();
    waitingPageBytes_ = 0;
}

void PluginLink::Receive() {
    std::vector<std::string> lines;
    const bool open = channel_.Receive(lines);
    if (hungUp_) lines.clear();
    for (const std::string& line : lines) {
        std::optional<nlohmann::json> message = protocol::DecodeMessage(line);
        if (!message) continue;
        if (protocol::StringMember(*message, protocol::kKind) == protocol::kAnswer) {
            const auto found = questions_.find(protocol::IntegerMember(*message, "id"));
            if (found == questions_.end()) continue;
            // Taken out of the map before the call, because the handler may ask again or close the
            // link, and both change questions_.
            AnswerHandler handler = std::move(found->second);
            questions_.erase(found);
            handler(*message);
        } else {
            onMessage_(*message);
        }
        // A handler's own send can fail and close the link; the rest of the batch is then dropped.
        if (closed_) return;
    }
    // Lines read together with the end are dispatched before the link closes.
    if (!open) Fail();
}

void PluginLink::Fail() {
    if (closed_) return;
    closed_ = true;
    StopSending();
    if (onClosed_) onClosed_();
}

}  // namespace cranzel::webview
