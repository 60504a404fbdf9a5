#pragma once
// HelperRevival: an open editor whose browser helper died, on its way back without
// the host closing and opening it again.
//
// 1. The editor's channel to its helper ended (Lost). Either the helper died (its
//    control socket ended too), or it hung up on this editor alone because the host's
//    window went: only the first is revived. The two ends reach the plug-in a moment
//    apart (the kernel releases a dying process's sockets in no fixed order), so a
//    helper that still looks alive is looked at again every kLossCheck for up to
//    kLossProof before the editor is left empty.
// 2. The notice (linux_helper_notice.h) covers the editor's area, drawn by the
//    plug-in, so the user reads what happened instead of a black window.
// 3. It asks for a socket to a new helper (ReconnectEditor, linux_shared_helper.h):
//    the first editor to ask starts one, the others join it; when the module is to
//    wait (a helper was started less than kHelperRestartPause ago) it asks again then.
// 4. The socket goes to the editor, which configures its browser there as on opening
//    and, once it is ready, shows its page again with its values (the owner's
//    OnBrowserReady and OnPageLoaded, as after any opening).
// 5. The editor ends the revival once its page has loaded: the notice goes. Should
//    the new helper die first, the editor says so (Lost again) and it asks anew; once
//    no helper is to be had any more (too many died young), the notice stays and says
//    so, until the editor is closed.
//
// Threads: [ui] - the host's UI thread, through the host's run loop.

#include <chrono>
#include <functional>
#include <string>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include "webview/linux_helper_notice.h"
#include "webview/linux_shared_helper.h"

namespace cranzel::platform {

class HelperRevival {
public:
    using Connected = std::function<void(const EditorConnection& connection)>;

    static constexpr std::chrono::milliseconds kLossCheck{25};
    static constexpr std::chrono::milliseconds kLossProof{500};

    // [ui] For the editor in the X11 window `parent` (its area `area`), whose helper
    // program is `program`, through `runLoop`; `connected` receives the socket to a
    // new helper, always from the run loop (never from inside a call of the editor's).
    HelperRevival(Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop, unsigned long parent, const NoticeArea& area,
                  std::string program, Connected connected);
    // [ui] The notice goes, and nothing more is asked.
    ~HelperRevival();
    HelperRevival(const HelperRevival&) = delete;
    HelperRevival& operator=(const HelperRevival&) = delete;

    // [ui] The editor's channel over `lost` ended (the socket is closed already).
    void Lost(const EditorConnection& lost);
    // [ui] The editor's area is `area` from now on.
    void Place(const NoticeArea& area);

private:
    class NoticeEvents;
    class Timer;
    enum class Phase { kIdle, kConfirming, kReviving, kGivenUp };

    void OnTimer();
    void Confirm();
    void Revive();
    void Try();
    void Schedule(std::chrono::milliseconds after);
    void ShowNotice(const char* text);
    void OnNoticeEvents();
    void StopTimer();
    void StopWatchingNotice();

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop_;
    unsigned long parent_;
    NoticeArea area_;
    std::string program_;
    Connected connected_;
    Phase phase_ = Phase::kIdle;
    EditorConnection lost_;
    std::chrono::steady_clock::time_point lostAt_;
    HelperNotice notice_;
    Steinberg::IPtr<NoticeEvents> noticeEvents_;
    Steinberg::IPtr<Timer> timer_;
};

}  // namespace cranzel::platform
