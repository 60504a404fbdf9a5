// The test WebView2 environment (see fake_webview2.h): the loader's entry point, the
// runtime's state and the COM objects it hands out.

#include "fake_webview2.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "fake_webview2_stubs.h"
#include "win_wide_text.h"

namespace cranzel::test::fake_webview2 {

namespace {

// ---- texts ---------------------------------------------------------------------

std::string Utf8(const wchar_t* text) { return text ? Narrow(text) : std::string(); }

// Goes through c_str(), so the text ends at its first zero character, even when the string holds
// more after it.
std::string Utf8(const std::wstring& text) { return Utf8(text.c_str()); }

// A copy of `text` the receiver frees with CoTaskMemFree, as WebView2 hands out texts.
HRESULT HandOut(const std::wstring& text, LPWSTR* out) {
    // The pointer is checked before anything is allocated, so a refused call leaves nothing to
    // free.
    if (!out) return E_POINTER;
    // The terminating zero is counted in: "abc" needs (3 + 1) * 2 = 8 bytes with the two-byte
    // wchar_t of Windows. An empty text still takes 2 bytes, so a getter never answers an empty
    // value with a null pointer.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    // Copies size() + 1 characters, which takes the terminating zero along from c_str().
    std::copy(text.c_str(), text.c_str() + text.size() + 1, *out);
    return S_OK;
}

// A property's value into the caller's variable, as every WebView2 getter does.
template <typename T, typename Value>
HRESULT HandOutValue(const Value& value, T* out) {
    // A null variable is an error and not ignored, so a test sees a host that passes one.
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// Any nonzero BOOL becomes "1", so the recorded calls do not depend on which nonzero value the
// host used for true.
std::string Flag(BOOL value) { return value ? "1" : "0"; }

// The address of the page's document, as WebView2 reports it.
constexpr wchar_t kPageDocument[] = L"https://cranzel.example/index.html";

// ---- the runtime's state ---------------------------------------------------------

class Runtime;
// Declared ahead of the class because HostRef reports to the runtime, while the runtime in turn
// stores objects that contain HostRefs.
Runtime& TheRuntime();

// Counted by the constructor and destructor of FakeObject. It is atomic because the host may
// release an object on any thread. Reset does not set it back, so an object that outlives a test
// still shows in LiveObjects.
std::atomic<int> liveObjects{0};

// A reference the fake keeps on an object of the host's.
template <class T>
class HostRef {
public:
    HostRef() = default;
    // Takes a reference of its own and notes it with the runtime; null is allowed and notes
    // nothing. Defined after Runtime, whose members it calls.
    explicit HostRef(T* object);
    // Move-only, so that each reference noted with the runtime is also noted as released exactly
    // once. Closures that must be copyable therefore share one through a shared_ptr.
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    // A move hands the reference over without AddRef or Release, so the runtime's counts stay as
    // they are.
    HostRef(HostRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    HostRef& operator=(HostRef&& other) noexcept {
        // Without this check a self-move would release the object and leave the reference empty.
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~HostRef() { Reset(); }
    void Reset();
    T* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Reference counting and interface lookup of every fake object.
template <class Stub>
class FakeObject : public Stub {
public:
    // The count starts at 1 for whoever called new. That first reference is meant to go straight
    // into Ref::Adopt.
    FakeObject() { liveObjects.fetch_add(1); }
    // Virtual because Release deletes through this base, and the members of the derived class,
    // such as handler lists, must be destroyed too.
    virtual ~FakeObject() { liveObjects.fetch_sub(1); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = IsEqualIID(iid, IID_IUnknown) ? static_cast<IUnknown*>(this) : Find(iid);
        // An unknown interface leaves null in the caller's variable, as COM asks, and the count
        // untouched. Only a successful lookup adds the reference the caller has to release.
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because the object, count_ included, is gone after
        // delete.
        const ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }
    // Lets the runtime tell whether anyone besides itself holds an object; see EnvironmentsHeld.
    ULONG References() const { return count_.load(); }

protected:
    // The interface `iid` of this object, or null.
    virtual void* Find(REFIID iid) = 0;

private:
    std::atomic<ULONG> count_{1};
};

// A counted reference to a fake object (the fake's own side).
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference that already exists, without AddRef, as needed right after new, where
    // the count is 1. A pointer that is only borrowed needs an AddRef first, as in
    // FakeWebView::NavigateLater.
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    Ref(const Ref& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    // Takes its argument by value: the copy has already added its reference, the swap puts it in
    // place, and the old object is released when `other` goes out of scope. Assigning a reference
    // to itself works for the same reason.
    Ref& operator=(Ref other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { Reset(); }
    void Reset() {
        // The member is emptied before Release, so code that runs during the release finds no
        // stale pointer here.
        if (T* object = std::exchange(object_, nullptr)) object->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// Handlers of one event, with the tokens handed out for them.
template <class Handler>
class HandlerList {
public:
    // Tokens come from a counter shared by all events and objects. With the counter at 5, this
    // handler gets token 5 and the next registration anywhere gets 6, so a token passed to the
    // wrong event's remove function matches nothing there. A refused call uses up no token.
    HRESULT Add(Handler* handler, EventRegistrationToken* token, int64_t& nextToken) {
        if (!handler || !token) return E_POINTER;
        token->value = nextToken++;
        // The same handler may be added more than once; each registration has its own token and
        // its own reference.
        entries_.emplace_back(token->value, HostRef<Handler>(handler));
        return S_OK;
    }
    HRESULT Remove(EventRegistrationToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == token.value) {
                // Erasing the entry also releases the fake's reference on the handler.
                entries_.erase(it);
                return S_OK;
            }
        }
        return S_OK;  // WebView2 ignores unknown tokens too
    }
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    // Calls each handler; the handler may remove itself or others meanwhile.
    template <class... Args>
    bool Invoke(Args... args) {
        // As WebView2 does, each handler is held while it runs.
        std::vector<HostRef<Handler>> handlers;
        // The calls run over a copy of the list, since a handler may change entries_ and so
        // invalidate its iterators. A handler removed by an earlier one in the same round is
        // therefore still called, and one added meanwhile waits for the next event.
        for (auto& entry : entries_) handlers.emplace_back(entry.second.Get());
        for (HostRef<Handler>& handler : handlers) {
            // The arguments are plain interface pointers without a reference of their own, so the
            // caller of Invoke has to keep the objects behind them alive until it returns.
            handler.Get()->Invoke(args...);
            // Let go right after its call, so a handler that removed itself can be destroyed
            // before the next one runs.
            handler.Reset();
        }
        // True when at least one handler was called; the results the handlers return are not
        // looked at.
        return !handlers.empty();
    }

private:
    std::vector<std::pair<int64_t, HostRef<Handler>>> entries_;
};

class FakeEnvironment;
class FakeController;
class FakeWebView;
class FakeDownload;

// Holds everything the fake objects share: the switches, the recorded calls, the queue of
// completions and the references that keep the objects alive. Host calls come in through the COM
// objects and are logged here, while tests come in through Control. The containers have no lock
// and rely on being used from one thread.
class Runtime final : public Control {
public:
    void Log(std::string call) {
        // uiThread_ is 0 until the first CreateEnvironment, so calls logged before that are not
        // counted as off-thread. The call is recorded in either case.
        if (uiThread_ != 0 && GetCurrentThreadId() != uiThread_) ++offThread_;
        calls_.push_back(std::move(call));
    }

    // Runs `task` later from the UI thread's message loop.
    void Post(std::function<void()> task) {
        // The task is queued even while completions are held; it then waits without a message
        // until ReleaseCompletions wakes the queue. Going through the message loop means a handler
        // is never called from within the host call that registered it.
        tasks_.push_back(std::move(task));
        if (!switches_.holdCompletions) Wake();
    }
    void RunTasks() {
        // Tasks queued by these tasks wait for the next message, as posted messages do.
        std::deque<std::function<void()>> due;
        // Takes the whole queue at once. Several Wake messages may be waiting, and the later ones
        // then find an empty queue and do nothing.
        due.swap(tasks_);
        while (!due.empty()) {
            // Checked before each task, because the task before it may have let the test switch
            // holding on.
            if (switches_.holdCompletions) {
                // Held meanwhile: the rest waits, in order, before anything newer.
                for (auto it = due.rbegin(); it != due.rend(); ++it) tasks_.push_front(std::move(*it));
                return;
            }
            std::function<void()> task = std::move(due.front());
            // Removed before it runs, so that a task which turns on holding is not itself put back
            // and run twice.
            due.pop_front();
            task();
        }
    }

    HRESULT CreateEnvironment(PCWSTR browserFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

    // The fake's references on each host object. Only when the fake lets go of its last
    // one does the object's remaining count say whether someone else still holds it.
    void NoteHostRetain(IUnknown* object) {
        // Counts different objects, not references. A handler registered for two events has a hold
        // count of 2 but adds only 1 to hostObjectsHeld_.
        if (holds_[object]++ == 0) ++hostObjectsHeld_;
    }
    void NoteHostRelease(IUnknown* object, ULONG left) {
        // Another of the fake's references remains, so `left` includes it and says nothing yet
        // about other holders.
        if (--holds_[object] != 0) return;
        // The pointer serves only as a key, as the object may already be destroyed. Erasing the
        // entry lets a new object at the same address start from zero.
        holds_.erase(object);
        --hostObjectsHeld_;
        // Judged at the moment of the last release: a count above 0 means someone other than the
        // fake still holds the object. It is added to HostObjectsHeld until the next Reset.
        if (left != 0) ++hostObjectsLeftAlive_;
    }

    int64_t& NextToken() { return nextToken_; }
    // The number the next environment handed out gets.
    int NextEnvironmentNumber() { return ++environmentsCreated_; }
    void NoteController(int environment) { controllerSources_.push_back(environment); }
    const Switches& Current() const { return switches_; }

    // The fake objects of the runtime's own, as WebView2 keeps its objects alive.
    void Keep(Ref<FakeEnvironment> environment) { environments_.push_back(std::move(environment)); }
    void Keep(Ref<FakeController> controller);
    FakeWebView* CurrentWebView() const;
    int AddDownload(Ref<FakeDownload> download) {
        // Ids start at 1 and go on across Reset, so an id from an earlier test finds no download
        // instead of a newer one.
        downloads_.emplace(nextDownload_, std::move(download));
        return nextDownload_++;
    }
    FakeDownload* Download(int id) const {
        const auto found = downloads_.find(id);
        return found == downloads_.end() ? nullptr : found->second.Get();
    }
    void CloseDownloads();

    // Control
    void Reset(const Switches& switches) override;
    // Gives direct access, so a test can change a switch between two steps. Most switches are read
    // when a completion runs, not when it was asked for. Clearing holdCompletions here does not
    // wake the queue; ReleaseCompletions does both.
    Switches& Settings() override { return switches_; }
    std::vector<std::string> Calls() const override { return calls_; }
    void ClearCalls() override { calls_.clear(); }
    int CallsOffThread() const override { return offThread_; }
    void ReleaseCompletions() override {
        // The switch is cleared before waking, since RunTasks would put all the tasks back while
        // it is still set.
        switches_.holdCompletions = false;
        Wake();
    }
    int PendingCompletions() const override { return static_cast<int>(tasks_.size()); }
    bool RaiseWebMessage(const std::wstring& json) override { return RaiseWebMessageFrom(kPageDocument, json); }
    bool RaiseWebMessageFrom(const std::wstring& source, const std::wstring& json) override;
    NavigationResult RaiseNavigationStarting(const std::wstring& uri) override;
    NavigationResult RaiseFrameNavigationStarting(const std::wstring& uri) override;
    bool RaiseNavigationCompleted(bool success) override;
    NewWindowResult RaiseNewWindowRequested(const std::wstring& uri, bool userInitiated) override;
    DownloadResult RaiseDownloadStarting(const std::wstring& mimeType, const std::wstring& proposedPath) override;
    bool RaiseBytesReceived(int download, int64_t received, int64_t total) override;
    bool RaiseDownloadState(int download, COREWEBVIEW2_DOWNLOAD_STATE state) override;
    int Subscribers(const std::string& event) const override;
    int EnvironmentsCreated() const override { return environmentsCreated_; }
    int EnvironmentsHeld() const override;
    std::vector<int> ControllerSources() const override { return controllerSources_; }
    int LiveObjects() const override { return liveObjects.load(); }
    // Objects the fake still holds, plus those it let go of while someone else kept them. Zero
    // means every host object handed in was released by all its holders.
    int HostObjectsHeld() const override { return hostObjectsHeld_ + hostObjectsLeftAlive_; }
    void DropOwnReferences() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Wake();

    // In the WM_APP range, which Windows leaves to applications, so it cannot be mistaken for a
    // system message.
    static constexpr UINT kRunTasks = WM_APP + 17;

    Switches switches_;
    std::vector<std::string> calls_;
    // The thread of the latest CreateEnvironment call; Log compares each later call with it.
    DWORD uiThread_ = 0;
    int offThread_ = 0;
    // Created by the first Wake and then kept across Reset, so it stays bound to the thread that
    // made it.
    HWND window_ = nullptr;
    std::deque<std::function<void()>> tasks_;
    int64_t nextToken_ = 1;
    int environmentsCreated_ = 0;
    std::vector<int> controllerSources_;
    // How many HostRefs point to each host object. Entries exist only while the number is above 0.
    std::map<IUnknown*, int> holds_;
    int hostObjectsHeld_ = 0;
    int hostObjectsLeftAlive_ = 0;
    std::vector<Ref<FakeEnvironment>> environments_;
    // Closed controllers stay in the list until DropOwnReferences. A web view is thus still valid
    // when a handler closes its controller in the middle of an event.
    std::vector<Ref<FakeController>> controllers_;
    std::map<int, Ref<FakeDownload>> downloads_;
    int nextDownload_ = 1;
};

// HostRef's constructor and Reset stand here because they need the full definition of Runtime.
template <class T>
HostRef<T>::HostRef(T* object) : object_(object) {
    if (object_) {
        object_->AddRef();
        TheRuntime().NoteHostRetain(object_);
    }
}

template <class T>
void HostRef<T>::Reset() {
    if (T* object = std::exchange(object_, nullptr)) {
        // The count must be taken from Release itself: afterwards the object may be gone and
        // cannot be asked.
        const ULONG left = object->Release();
        TheRuntime().NoteHostRelease(object, left);
    }
}

// ---- the objects -------------------------------------------------------------------

class FakeSettings final : public FakeObject<StubSettings> {
public:
// Makes one on/off setting: a silent getter, a setter recorded as for example
// "Settings.put_IsScriptEnabled(0)", and the field behind them. Each setting starts as TRUE, so a
// test sees the host turn something off only if it makes the call.
#define CRANZEL_FAKE_FLAG(Name)                                                                         \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { return HandOutValue(Name##_, value); } \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {                                         \
        TheRuntime().Log("Settings.put_" #Name "(" + Flag(value) + ")");                                \
        Name##_ = value;                                                                                \
        return S_OK;                                                                                    \
    }                                                                                                   \
    BOOL Name##_ = TRUE;
    CRANZEL_FAKE_FLAG(IsScriptEnabled)
    CRANZEL_FAKE_FLAG(IsWebMessageEnabled)
    CRANZEL_FAKE_FLAG(AreDefaultScriptDialogsEnabled)
    CRANZEL_FAKE_FLAG(IsStatusBarEnabled)
    CRANZEL_FAKE_FLAG(AreDevToolsEnabled)
    CRANZEL_FAKE_FLAG(AreDefaultContextMenusEnabled)
    CRANZEL_FAKE_FLAG(IsZoomControlEnabled)
    CRANZEL_FAKE_FLAG(IsBuiltInErrorPageEnabled)
#undef CRANZEL_FAKE_FLAG

protected:
    void* Find(REFIID iid) override {
        // Cast to the exact interface before it becomes void*. The host uses the raw address as
        // that interface, and with several base classes the address of the object itself could
        // differ. The other Find functions do the same.
        return IsEqualIID(iid, IID_ICoreWebView2Settings) ? static_cast<ICoreWebView2Settings*>(this) : nullptr;
    }
};

// Carries one message to the handlers. Source and text are fixed at construction, so a test can
// present a message as coming from any address.
class FakeWebMessageArgs final : public FakeObject<StubWebMessageArgs> {
public:
    FakeWebMessageArgs(std::wstring source, std::wstring json) : source_(std::move(source)), json_(std::move(json)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return HandOut(source_, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override { return HandOut(json_, json); }

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2WebMessageReceivedEventArgs)
                   ? static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(this)
                   : nullptr;
    }

private:
    std::wstring source_;
    std::wstring json_;
};

class FakeNavigationStartingArgs final : public FakeObject<StubNavigationStartingArgs> {
public:
    explicit FakeNavigationStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return HandOut(uri_, uri); }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return HandOutValue(cancel_, cancel); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        TheRuntime().Log("NavigationStartingArgs.put_Cancel(" + Flag(cancel) + ")");
        cancel_ = cancel;
        return S_OK;
    }
    // Public so that RaiseStarting can read the decision once the handlers have run. The last
    // put_Cancel wins.
    BOOL cancel_ = FALSE;

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2NavigationStartingEventArgs)
                   ? static_cast<ICoreWebView2NavigationStartingEventArgs*>(this)
                   : nullptr;
    }

private:
    std::wstring uri_;
};

class FakeNavigationCompletedArgs final : public FakeObject<StubNavigationCompletedArgs> {
public:
    explicit FakeNavigationCompletedArgs(bool success) : success_(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        return HandOutValue(success_ ? TRUE : FALSE, success);
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        // The status follows from the one flag: a success reports UNKNOWN, a failure always
        // CONNECTION_ABORTED.
        return HandOutValue(
            success_ ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
            status);
    }

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2NavigationCompletedEventArgs)
                   ? static_cast<ICoreWebView2NavigationCompletedEventArgs*>(this)
                   : nullptr;
    }

private:
    bool success_;
};

// Collects the host's answer to a request for a new window. Reading the address is logged as well,
// so a test can see whether the host looked at it before deciding.
class FakeNewWindowArgs final : public FakeObject<StubNewWindowArgs> {
public:
    FakeNewWindowArgs(std::wstring uri, bool userInitiated, bool offerArgs2)
        : uri_(std::move(uri)), userInitiated_(userInitiated), offerArgs2_(offerArgs2) {}
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* userInitiated) override {
        return HandOutValue(userInitiated_ ? TRUE : FALSE, userInitiated);
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        TheRuntime().Log("NewWindowArgs.get_Uri");
        return HandOut(uri_, uri);
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        TheRuntime().Log("NewWindowArgs.put_Handled(" + Flag(handled) + ")");
        handled_ = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return HandOutValue(handled_, handled); }
    // The window name is always empty, but still an allocated text that the host has to free.
    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override { return HandOut(L"", name); }
    BOOL handled_ = FALSE;

protected:
    void* Find(REFIID iid) override {
        if (IsEqualIID(iid, IID_ICoreWebView2NewWindowRequestedEventArgs))
            return static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(this);
        // With the switch off, the object answers E_NOINTERFACE like a runtime that lacks the
        // newer interface, which lets a test exercise the host's fallback. The choice is fixed
        // when the arguments are made.
        if (offerArgs2_ && IsEqualIID(iid, IID_ICoreWebView2NewWindowRequestedEventArgs2))
            return static_cast<ICoreWebView2NewWindowRequestedEventArgs2*>(this);
        return nullptr;
    }

private:
    std::wstring uri_;
    bool userInitiated_;
    bool offerArgs2_;
};

// A download that only moves when the test says so: RaiseBytes and RaiseState store new values and
// call the handlers. The host reaches it through the starting arguments, while the runtime keeps
// it under an id so the test can go on driving it.
class FakeDownload final : public FakeObject<StubDownloadOperation> {
public:
    FakeDownload(std::wstring mimeType, std::wstring resultPath)
        : mimeType_(std::move(mimeType)), resultPath_(std::move(resultPath)) {}

    HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
        TheRuntime().Log("Download.add_BytesReceivedChanged");
        return bytesReceived_.Add(handler, token, TheRuntime().NextToken());
    }
    HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) override {
        TheRuntime().Log("Download.remove_BytesReceivedChanged");
        return bytesReceived_.Remove(token);
    }
    HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                               EventRegistrationToken* token) override {
        TheRuntime().Log("Download.add_StateChanged");
        return stateChanged_.Add(handler, token, TheRuntime().NextToken());
    }
    HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override {
        TheRuntime().Log("Download.remove_StateChanged");
        return stateChanged_.Remove(token);
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return HandOut(L"https://cranzel.example/file", uri); }
    HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) override { return HandOut(mimeType_, mimeType); }
    HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* total) override { return HandOutValue(total_, total); }
    HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* received) override { return HandOutValue(received_, received); }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return HandOut(resultPath_, path); }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) override {
        return HandOutValue(state_, state);
    }
    HRESULT STDMETHODCALLTYPE Cancel() override {
        // Only recorded. The state stays as it is and no event follows until the test raises one
        // through RaiseDownloadState.
        TheRuntime().Log("Download.Cancel");
        return S_OK;
    }

    void SetResultPath(std::wstring path) { resultPath_ = std::move(path); }
    bool RaiseBytes(int64_t received, int64_t total) {
        // The values are stored before the handlers run, because the event itself carries no data:
        // its second argument is null, and handlers read the progress through the getters.
        received_ = received;
        total_ = total;
        return bytesReceived_.Invoke(static_cast<ICoreWebView2DownloadOperation*>(this),
                                     static_cast<IUnknown*>(nullptr));
    }
    bool RaiseState(COREWEBVIEW2_DOWNLOAD_STATE state) {
        // Stored first for the same reason as in RaiseBytes: a handler asking get_State must get
        // the new state.
        state_ = state;
        return stateChanged_.Invoke(static_cast<ICoreWebView2DownloadOperation*>(this),
                                    static_cast<IUnknown*>(nullptr));
    }
    // Releases the host's handlers even if the host still holds the download and so keeps this
    // object alive.
    void Close() {
        bytesReceived_.Clear();
        stateChanged_.Clear();
    }
    int BytesSubscribers() const { return bytesReceived_.Count(); }
    int StateSubscribers() const { return stateChanged_.Count(); }

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2DownloadOperation) ? static_cast<ICoreWebView2DownloadOperation*>(this)
                                                                   : nullptr;
    }

private:
    std::wstring mimeType_;
    std::wstring resultPath_;
    INT64 received_ = 0;
    // Stands for an unknown size, as in WebView2, until the first RaiseBytes gives a total.
    INT64 total_ = -1;
    COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
    HandlerList<ICoreWebView2BytesReceivedChangedEventHandler> bytesReceived_;
    HandlerList<ICoreWebView2StateChangedEventHandler> stateChanged_;
};

class FakeDownloadStartingArgs final : public FakeObject<StubDownloadStartingArgs> {
public:
    // Starts from the path the runtime proposes; whatever the host sets with put_ResultFilePath
    // replaces it.
    FakeDownloadStartingArgs(Ref<FakeDownload> download, std::wstring proposedPath)
        : resultPath_(std::move(proposedPath)), download_(std::move(download)) {}

    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
        if (!operation) return E_POINTER;
        // The caller gets a reference of its own, so the operation may be used after these
        // arguments are gone.
        download_->AddRef();
        *operation = download_.Get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return HandOutValue(cancel_, cancel); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        TheRuntime().Log("DownloadArgs.put_Cancel(" + Flag(cancel) + ")");
        cancel_ = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return HandOut(resultPath_, path); }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
        TheRuntime().Log("DownloadArgs.put_ResultFilePath(" + Utf8(path) + ")");
        // A null path is stored as an empty one, since a wstring cannot be built from a null
        // pointer.
        resultPath_ = path ? path : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return HandOutValue(handled_, handled); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        TheRuntime().Log("DownloadArgs.put_Handled(" + Flag(handled) + ")");
        handled_ = handled;
        return S_OK;
    }
    BOOL cancel_ = FALSE;
    BOOL handled_ = FALSE;
    std::wstring resultPath_;

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2DownloadStartingEventArgs)
                   ? static_cast<ICoreWebView2DownloadStartingEventArgs*>(this)
                   : nullptr;
    }

private:
    Ref<FakeDownload> download_;
};

// The page side of the fake. It records the host's calls, keeps the handlers for each event and
// answers navigations and scripts through the runtime's queue, so answers arrive after the call
// has returned. Once closed it stays usable as an object, but its lists are empty and most
// requests are refused.
class FakeWebView final : public FakeObject<StubWebView> {
public:
    FakeWebView() : settings_(Ref<FakeSettings>::Adopt(new FakeSettings())) {}

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        if (!settings) return E_POINTER;
        TheRuntime().Log(Closed("WebView.get_Settings"));
        settings_->AddRef();
        *settings = settings_.Get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        TheRuntime().Log(Closed("WebView.Navigate(" + Utf8(uri) + ")"));
        if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        // Only queued, so the host sees S_OK first and the navigation events later.
        NavigateLater(uri ? uri : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
        TheRuntime().Log(Closed("WebView.NavigateToString(" + Utf8(html) + ")"));
        if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        // The text itself is only logged; the events report the navigation under about:blank.
        NavigateLater(L"about:blank");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                            ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
        TheRuntime().Log(Closed("WebView.ExecuteScript(" + Utf8(script) + ")"));
        if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        // Without a handler the script is only recorded and no completion is queued.
        if (handler) {
            // std::function needs a copyable closure and HostRef can only be moved, hence the
            // shared_ptr. If the task is dropped without running, the last copy of the closure
            // still releases the handler.
            auto held = std::make_shared<HostRef<ICoreWebView2ExecuteScriptCompletedHandler>>(handler);
            // Copied now, so changing the switch later does not alter the answer to this call.
            // Without a result the handler gets S_OK with a null text.
            const std::optional<std::wstring> result = TheRuntime().Current().scriptResult;
            TheRuntime().Post([held, result] {
                held->Get()->Invoke(S_OK, result ? result->c_str() : nullptr);
                // Lets go of the handler right after its call, without waiting for the closure to
                // be destroyed.
                held->Reset();
            });
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        TheRuntime().Log(Closed("WebView.AddScriptToExecuteOnDocumentCreated(" + Utf8(script) + ")"));
        if (handler) {
            auto held =
                std::make_shared<HostRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>(handler);
            // Ids count from "1" for each web view and are only used up when a handler waits for
            // one. The closure keeps its own copy, so the pointer given to the handler is valid
            // during the call.
            const std::wstring id = std::to_wstring(++scriptIds_);
            TheRuntime().Post([held, id] {
                held->Get()->Invoke(S_OK, id.c_str());
                held->Reset();
            });
        }
        return S_OK;
    }

// Makes one event: a function to subscribe, one to unsubscribe, and the public handler list that
// the Raise functions use. Both calls are logged before anything is checked. After closing,
// subscribing fails, while unsubscribing still returns S_OK, because the emptied list treats the
// old token as unknown.
#define CRANZEL_FAKE_EVENT(Name, Handler)                                                            \
    HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
        TheRuntime().Log(Closed("WebView.add_" #Name));                                              \
        if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);                                 \
        return Name##_.Add(handler, token, TheRuntime().NextToken());                                \
    }                                                                                                \
    HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
        TheRuntime().Log(Closed("WebView.remove_" #Name));                                           \
        return Name##_.Remove(token);                                                                \
    }                                                                                                \
    HandlerList<Handler> Name##_;
    CRANZEL_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    CRANZEL_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    CRANZEL_FAKE_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    CRANZEL_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    CRANZEL_FAKE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    CRANZEL_FAKE_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
#undef CRANZEL_FAKE_EVENT

    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folder,
                                                                COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND kind) override {
        TheRuntime().Log(Closed("WebView3.SetVirtualHostNameToFolderMapping(" + Utf8(hostName) + ", " + Utf8(folder) +
                                ", " + std::to_string(static_cast<int>(kind)) + ")"));
        return S_OK;
    }

    // Closing the controller ends every subscription and the pending navigations.
    void Close() {
        // Set before the lists are emptied, so host code that runs while its handlers are released
        // already finds the web view closed. Queued navigations stay in the runtime's queue and
        // stop at their own check of this flag.
        closed_ = true;
        WebMessageReceived_.Clear();
        NavigationStarting_.Clear();
        NavigationCompleted_.Clear();
        NewWindowRequested_.Clear();
        FrameNavigationStarting_.Clear();
        DownloadStarting_.Clear();
    }
    bool IsClosed() const { return closed_; }

    NavigationResult RaiseNavigationStarting(const std::wstring& uri) {
        return RaiseStarting(NavigationStarting_, uri);
    }
    NavigationResult RaiseFrameNavigationStarting(const std::wstring& uri) {
        return RaiseStarting(FrameNavigationStarting_, uri);
    }
    bool RaiseNavigationCompleted(bool success) {
        // The local reference keeps the arguments alive for all handlers and lets go on return.
        auto args = Ref<FakeNavigationCompletedArgs>::Adopt(new FakeNavigationCompletedArgs(success));
        return NavigationCompleted_.Invoke(static_cast<ICoreWebView2*>(this),
                                           static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args.Get()));
    }

protected:
    void* Find(REFIID iid) override {
        // Read at each query, so a test decides which newer interfaces exist. The base interface
        // and ICoreWebView2_2 are always there.
        const Switches& switches = TheRuntime().Current();
        if (IsEqualIID(iid, IID_ICoreWebView2)) return static_cast<ICoreWebView2*>(this);
        if (IsEqualIID(iid, IID_ICoreWebView2_2)) return static_cast<ICoreWebView2_2*>(this);
        if (switches.offerWebView3 && IsEqualIID(iid, IID_ICoreWebView2_3)) return static_cast<ICoreWebView2_3*>(this);
        if (switches.offerWebView4 && IsEqualIID(iid, IID_ICoreWebView2_4)) return static_cast<ICoreWebView2_4*>(this);
        return nullptr;
    }

private:
    // Calls on a closed web view are marked, so that tests see any the host makes.
    std::string Closed(std::string call) const { return closed_ ? call + " [closed]" : call; }

    // The navigation goes ahead unless a handler cancels it.
    NavigationResult RaiseStarting(HandlerList<ICoreWebView2NavigationStartingEventHandler>& handlers,
                                   const std::wstring& uri) {
        auto args = Ref<FakeNavigationStartingArgs>::Adopt(new FakeNavigationStartingArgs(uri));
        // With no subscriber, delivered and cancelled are both false, and the navigation goes
        // ahead.
        NavigationResult result;
        result.delivered = handlers.Invoke(static_cast<ICoreWebView2*>(this),
                                           static_cast<ICoreWebView2NavigationStartingEventArgs*>(args.Get()));
        result.cancelled = args->cancel_ != FALSE;
        return result;
    }

    void NavigateLater(std::wstring uri) {
        // With autoNavigate off no events follow by themselves; the test raises them when it wants
        // to. The switch is read at the time of the call, not when the task runs.
        if (!TheRuntime().Current().autoNavigate) return;
        // Adopt takes a reference without adding one, so it is added here. It keeps the web view
        // alive until the queued task has run or been dropped, even if the host releases
        // everything meanwhile.
        AddRef();
        Ref<FakeWebView> self = Ref<FakeWebView>::Adopt(this);
        TheRuntime().Post([self, uri] {
            // The controller may have been closed while the task was waiting.
            if (self->IsClosed()) return;
            // Checked again after the event because a handler may close the controller from inside
            // it. In that case, or when the navigation is cancelled, no NavigationCompleted
            // follows.
            if (self->RaiseNavigationStarting(uri).cancelled || self->IsClosed()) return;
            self->RaiseNavigationCompleted(TheRuntime().Current().navigationSucceeds);
        });
    }

    Ref<FakeSettings> settings_;
    int scriptIds_ = 0;
    bool closed_ = false;
};

// Owns the web view and records how the host places and shows it. The stored values come back
// through the getters unchanged; nothing is drawn.
class FakeController final : public FakeObject<StubController> {
public:
    FakeController() : webView_(Ref<FakeWebView>::Adopt(new FakeWebView())) {}

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override { return HandOutValue(visible_, visible); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        TheRuntime().Log(Closed("Controller.put_IsVisible(" + Flag(visible) + ")"));
        visible_ = visible;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override { return HandOutValue(bounds_, bounds); }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        TheRuntime().Log(Closed("Controller.put_Bounds(" + Rect(bounds) + ")"));
        bounds_ = bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) override { return HandOutValue(zoom_, zoom); }
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override {
        char factor[32];
        // "%g" leaves out trailing zeros: 1.5 is logged as "1.5" and 1.0 as "1", where
        // std::to_string would give "1.500000".
        std::snprintf(factor, sizeof factor, "%g", zoom);
        TheRuntime().Log(Closed("Controller.SetBoundsAndZoomFactor(" + Rect(bounds) + ", " + factor + ")"));
        bounds_ = bounds;
        zoom_ = zoom;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        TheRuntime().Log(Closed("Controller.Close"));
        // A second Close is recorded with the "[closed]" mark and fails, while the first is logged
        // without the mark because the flag is still false at that point.
        if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        closed_ = true;
        webView_->Close();
        // Ends the subscriptions of every download the runtime keeps, not only those begun from
        // this controller.
        TheRuntime().CloseDownloads();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) override {
        if (!webView) return E_POINTER;
        TheRuntime().Log(Closed("Controller.get_CoreWebView2"));
        // Success together with a null pointer: a host that looks only at the result would go on
        // with nothing.
        if (!TheRuntime().Current().offerWebView) {
            *webView = nullptr;
            return S_OK;
        }
        webView_->AddRef();
        *webView = static_cast<ICoreWebView2*>(webView_.Get());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override {
        return HandOutValue(background_, color);
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
        // Logged in the order alpha, red, green, blue, so opaque white reads "255,255,255,255".
        TheRuntime().Log(Closed("Controller2.put_DefaultBackgroundColor(" + std::to_string(color.A) + "," +
                                std::to_string(color.R) + "," + std::to_string(color.G) + "," +
                                std::to_string(color.B) + ")"));
        background_ = color;
        return S_OK;
    }

    FakeWebView* WebView() const { return webView_.Get(); }
    bool IsClosed() const { return closed_; }

protected:
    void* Find(REFIID iid) override {
        if (IsEqualIID(iid, IID_ICoreWebView2Controller)) return static_cast<ICoreWebView2Controller*>(this);
        // Without the switch the host cannot get at the background colour and has to cope without
        // it.
        if (TheRuntime().Current().offerController2 && IsEqualIID(iid, IID_ICoreWebView2Controller2))
            return static_cast<ICoreWebView2Controller2*>(this);
        return nullptr;
    }

private:
    // Gives left, top, right, bottom, not width and height: a 100 by 50 area at (10, 20) reads
    // "10,20,110,70".
    static std::string Rect(const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    std::string Closed(std::string call) const { return closed_ ? call + " [closed]" : call; }

    Ref<FakeWebView> webView_;
    BOOL visible_ = FALSE;
    RECT bounds_{};
    double zoom_ = 1.0;
    COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
    bool closed_ = false;
};

// The first object the host gets and the source of controllers. Its number lets a test tell from
// ControllerSources which environment each controller came from.
class FakeEnvironment final : public FakeObject<StubEnvironment> {
public:
    explicit FakeEnvironment(int number) : number_(number) {}

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        TheRuntime().Log(std::string("Environment.CreateCoreWebView2Controller(") +
                         (IsWindow(parent) ? "window" : "no window") + ")");
        if (!handler) return E_POINTER;
        auto held = std::make_shared<HostRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>>(handler);
        // The task copies the number and not `this`, so it does not depend on the environment
        // still existing when it runs.
        const int number = number_;
        TheRuntime().Post([held, number] {
            // Read when the task runs, so the test can still change the outcome while completions
            // are held.
            if (!TheRuntime().Current().deliverController) {
                held->Get()->Invoke(E_FAIL, nullptr);
            } else {
                auto controller = Ref<FakeController>::Adopt(new FakeController());
                // Kept before the handler is called, so events raised from inside the handler
                // already find this controller's web view.
                TheRuntime().Keep(controller);
                TheRuntime().NoteController(number);
                held->Get()->Invoke(S_OK, static_cast<ICoreWebView2Controller*>(controller.Get()));
            }
            held->Reset();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        return HandOut(L"131.0.2903.40", version);
    }

protected:
    void* Find(REFIID iid) override {
        return IsEqualIID(iid, IID_ICoreWebView2Environment) ? static_cast<ICoreWebView2Environment*>(this) : nullptr;
    }

private:
    const int number_;
};

// ---- the runtime -----------------------------------------------------------------

Runtime& TheRuntime() {
    static Runtime* runtime = new Runtime();  // lives as long as the process: objects may outlive any test
    return *runtime;
}

void Runtime::Keep(Ref<FakeController> controller) { controllers_.push_back(std::move(controller)); }

FakeWebView* Runtime::CurrentWebView() const {
    // Newest first, skipping closed ones. With A open and B created later but closed, this gives
    // A's web view; with none open, null, which makes the Raise functions report nothing
    // delivered.
    for (auto it = controllers_.rbegin(); it != controllers_.rend(); ++it)
        if (!(*it)->IsClosed()) return (*it)->WebView();
    return nullptr;
}

void Runtime::CloseDownloads() {
    // The downloads stay in the map, so their ids remain valid, but raising an event on them then
    // reaches no handler.
    for (auto& [id, download] : downloads_) download->Close();
}

LRESULT CALLBACK Runtime::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunTasks) {
        TheRuntime().RunTasks();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Runtime::Wake() {
    // The window belongs to the thread that first gets here, and Windows delivers its messages
    // there. That thread must run a message loop, or no completion ever arrives.
    if (!window_) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Runtime::WindowProc;
        // Finds the module this code is in, which may be a DLL and not the program itself. The
        // flags look it up by address and leave its reference count alone, so there is nothing to
        // free.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Runtime::WindowProc), &windowClass.hInstance);
        windowClass.lpszClassName = L"CranzelFakeWebView2";
        RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window: never shown and skipped by broadcasts, but
        // able to receive posted messages.
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    PostMessageW(window_, kRunTasks, 0, 0);
}

HRESULT Runtime::CreateEnvironment(PCWSTR browserFolder, PCWSTR userDataFolder,
                                   ICoreWebView2EnvironmentOptions* options,
                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // Set before the first Log call below, which would otherwise be compared with an older thread.
    uiThread_ = GetCurrentThreadId();
    APTTYPE apartment = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // A thread without COM makes the query fail and counts as not STA too. The outcome is only
    // logged here; the refusal comes after the options are recorded.
    const bool sta = SUCCEEDED(CoGetApartmentType(&apartment, &qualifier)) &&
                     (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);
    Log(std::string("CreateCoreWebView2EnvironmentWithOptions(") + (browserFolder ? Utf8(browserFolder) : "null") +
        ", " + (userDataFolder ? Utf8(userDataFolder) : "null") + ")" + (sta ? "" : " [not STA]"));
    // The options are read even if the call fails further down, so a test can check them in every
    // case. They are used only during this call and no reference is kept.
    if (options) {
        LPWSTR version = nullptr;
        options->get_TargetCompatibleBrowserVersion(&version);
        Log("Options.TargetCompatibleBrowserVersion=" + Utf8(version));
        // The getter hands over the text, so it is freed here; CoTaskMemFree accepts the null that
        // remains if no version was set.
        CoTaskMemFree(version);
        BOOL flag = TRUE;
        options->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag);
        Log("Options.AllowSingleSignOnUsingOSPrimaryAccount=" + Flag(flag));
        ICoreWebView2EnvironmentOptions2* options2 = nullptr;
        if (SUCCEEDED(
                options->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, reinterpret_cast<void**>(&options2)))) {
            // Set back before each getter, so the value logged never comes from the previous
            // option.
            flag = TRUE;
            options2->get_ExclusiveUserDataFolderAccess(&flag);
            Log("Options.ExclusiveUserDataFolderAccess=" + Flag(flag));
            // Balances the reference QueryInterface added. Options without this interface simply
            // leave no line in the log.
            options2->Release();
        }
        ICoreWebView2EnvironmentOptions3* options3 = nullptr;
        if (SUCCEEDED(
                options->QueryInterface(IID_ICoreWebView2EnvironmentOptions3, reinterpret_cast<void**>(&options3)))) {
            flag = TRUE;
            options3->get_IsCustomCrashReportingEnabled(&flag);
            Log("Options.IsCustomCrashReportingEnabled=" + Flag(flag));
            options3->Release();
        }
    }
    if (!sta) return RPC_E_CHANGED_MODE;
    if (!handler) return E_POINTER;
    // The call itself fails and the handler is never called. With kNothing the call succeeds and
    // the handler later gets E_FAIL, so the host has two different failures to deal with.
    if (switches_.environment == EnvironmentAnswer::kNoCall) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

    auto held = std::make_shared<HostRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(handler);
    Post([held] {
        if (TheRuntime().Current().environment == EnvironmentAnswer::kNothing) {
            held->Get()->Invoke(E_FAIL, nullptr);
        } else {
            // The number is taken only when an environment is really delivered, so failed attempts
            // do not count in EnvironmentsCreated.
            auto environment = Ref<FakeEnvironment>::Adopt(new FakeEnvironment(TheRuntime().NextEnvironmentNumber()));
            // The runtime's own reference keeps the environment alive after this task even if the
            // host does not take one, which is what EnvironmentsHeld relies on.
            TheRuntime().Keep(environment);
            held->Get()->Invoke(S_OK, static_cast<ICoreWebView2Environment*>(environment.Get()));
        }
        held->Reset();
    });
    return S_OK;
}

void Runtime::Reset(const Switches& switches) {
    // Comes first because releasing handlers can still log calls, queue tasks and raise
    // hostObjectsLeftAlive_; the lines below then clear all of that. Token and download numbers
    // are left to run on.
    DropOwnReferences();
    tasks_.clear();
    calls_.clear();
    offThread_ = 0;
    hostObjectsLeftAlive_ = 0;
    environmentsCreated_ = 0;
    controllerSources_.clear();
    // Replaced last, so everything let go of above still saw the old test's switches.
    switches_ = switches;
}

void Runtime::DropOwnReferences() {
    for (auto& controller : controllers_) {
        // Clearing the containers below is not enough: if the host still holds a web view, it
        // survives with its handler lists. Closing it first releases those handlers in any case.
        // Downloads are closed for the same reason.
        controller->WebView()->Close();
    }
    CloseDownloads();
    downloads_.clear();
    controllers_.clear();
    environments_.clear();
    // Completions never delivered let go of their handlers too.
    std::deque<std::function<void()>> dropped;
    // Moved out before they are destroyed, because releasing a handler may run host code that
    // posts a new task, and that must not change a queue in the middle of being cleared.
    dropped.swap(tasks_);
    dropped.clear();
}

int Runtime::EnvironmentsHeld() const {
    int held = 0;
    // One reference is the runtime's own, so more than one means somebody else holds it. Reference
    // counts of 1, 2 and 3 give 2 held environments.
    for (const auto& environment : environments_) held += environment->References() > 1;
    return held;
}

bool Runtime::RaiseWebMessageFrom(const std::wstring& source, const std::wstring& json) {
    FakeWebView* webView = CurrentWebView();
    // False can mean two things: no web view is open, or one is open but nobody subscribed.
    if (!webView) return false;
    auto args = Ref<FakeWebMessageArgs>::Adopt(new FakeWebMessageArgs(source, json));
    // The handlers run directly within this call, not through the queue, so their effects can be
    // checked as soon as it returns.
    return webView->WebMessageReceived_.Invoke(static_cast<ICoreWebView2*>(webView),
                                               static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.Get()));
}

NavigationResult Runtime::RaiseNavigationStarting(const std::wstring& uri) {
    FakeWebView* webView = CurrentWebView();
    return webView ? webView->RaiseNavigationStarting(uri) : NavigationResult{};
}

NavigationResult Runtime::RaiseFrameNavigationStarting(const std::wstring& uri) {
    FakeWebView* webView = CurrentWebView();
    return webView ? webView->RaiseFrameNavigationStarting(uri) : NavigationResult{};
}

bool Runtime::RaiseNavigationCompleted(bool success) {
    FakeWebView* webView = CurrentWebView();
    return webView && webView->RaiseNavigationCompleted(success);
}

NewWindowResult Runtime::RaiseNewWindowRequested(const std::wstring& uri, bool userInitiated) {
    FakeWebView* webView = CurrentWebView();
    if (!webView) return {};
    auto args = Ref<FakeNewWindowArgs>::Adopt(new FakeNewWindowArgs(uri, userInitiated, switches_.offerNewWindowArgs2));
    NewWindowResult result;
    result.delivered = webView->NewWindowRequested_.Invoke(
        static_cast<ICoreWebView2*>(webView), static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args.Get()));
    // Read after all handlers have run; without a subscriber it stays FALSE and the request counts
    // as left to the runtime.
    result.handled = args->handled_ != FALSE;
    // No new web view was given for it either: WebView2 shows the address in a window of its own.
    result.runtimeWindowOpened = !result.handled;
    return result;
}

DownloadResult Runtime::RaiseDownloadStarting(const std::wstring& mimeType, const std::wstring& proposedPath) {
    FakeWebView* webView = CurrentWebView();
    if (!webView) return {};
    auto download = Ref<FakeDownload>::Adopt(new FakeDownload(mimeType, proposedPath));
    // The arguments share the download with this function, so the operation the host asks for is
    // the same object the test drives later by id.
    auto args = Ref<FakeDownloadStartingArgs>::Adopt(new FakeDownloadStartingArgs(download, proposedPath));
    DownloadResult result;
    result.delivered = webView->DownloadStarting_.Invoke(
        static_cast<ICoreWebView2*>(webView), static_cast<ICoreWebView2DownloadStartingEventArgs*>(args.Get()));
    result.handled = args->handled_ != FALSE;
    result.cancelled = args->cancel_ != FALSE;
    result.resultPath = Utf8(args->resultPath_);
    // Carries the host's final choice over to the download, whose own get_ResultFilePath would
    // otherwise still give the proposed path.
    download->SetResultPath(args->resultPath_);
    // Stored even when the host cancelled or nobody subscribed, so the id can be used in each
    // case. This happens after the handlers ran, so Subscribers counts the download only from here
    // on.
    result.id = AddDownload(download);
    return result;
}

bool Runtime::RaiseBytesReceived(int id, int64_t received, int64_t total) {
    FakeDownload* download = Download(id);
    // An unknown id, or a download without subscribers, gives false.
    return download && download->RaiseBytes(received, total);
}

bool Runtime::RaiseDownloadState(int id, COREWEBVIEW2_DOWNLOAD_STATE state) {
    FakeDownload* download = Download(id);
    return download && download->RaiseState(state);
}

int Runtime::Subscribers(const std::string& event) const {
    // Handled before looking for a web view, since download subscriptions belong to the downloads.
    // The result is a sum: two downloads with one StateChanged handler each give 2.
    if (event == "BytesReceivedChanged" || event == "StateChanged") {
        int count = 0;
        for (const auto& [id, download] : downloads_)
            count += event == "StateChanged" ? download->StateSubscribers() : download->BytesSubscribers();
        return count;
    }
    FakeWebView* webView = CurrentWebView();
    if (!webView) return 0;
    if (event == "WebMessageReceived") return webView->WebMessageReceived_.Count();
    if (event == "NavigationStarting") return webView->NavigationStarting_.Count();
    if (event == "NavigationCompleted") return webView->NavigationCompleted_.Count();
    if (event == "NewWindowRequested") return webView->NewWindowRequested_.Count();
    if (event == "FrameNavigationStarting") return webView->FrameNavigationStarting_.Count();
    if (event == "DownloadStarting") return webView->DownloadStarting_.Count();
    // A misspelt event name also gives 0, so a test expecting no subscribers should take care with
    // the spelling.
    return 0;
}

}  // namespace

}  // namespace cranzel::test::fake_webview2

// The loader's entry point, under the name the module looks up.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    // Leads to the same runtime that CranzelFakeWebView2 returns, so what the host does through
    // this entry point shows up in the test's Control.
    return cranzel::test::fake_webview2::TheRuntime().CreateEnvironment(browserExecutableFolder, userDataFolder,
                                                                        environmentOptions, environmentCreatedHandler);
}

extern "C" __declspec(dllexport) cranzel::test::fake_webview2::Control* CranzelFakeWebView2() {
    // The caller only borrows the pointer and must not delete it. It is the same for every call
    // and valid as long as this module stays loaded.
    return &cranzel::test::fake_webview2::TheRuntime();
}
