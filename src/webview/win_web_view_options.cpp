/*
 * Builds the COM object through which WebView2 reads how its environment is to be created.
 * MakeEnvironmentOptions hands out one reference to a new object, whose constructor and member
 * initialisers hold the defaults. A caller with that reference reaches the later option interfaces
 * through QueryInterface and reads the values through the getters: texts by way of Text, which
 * allocates a copy for the caller, and plain values by way of Report. Only the reference count is
 * atomic; the setters store without a lock, so a change must not run while another thread reads.
 */
#include "webview/win_web_view_options.h"

#include <atomic>
#include <cwchar>
#include <string>

namespace cranzel::platform {

namespace {

// Each interface brings its own IUnknown, so the object has several interface pointers with
// different addresses. The single QueryInterface, AddRef and Release below override those of every
// base, which gives all the pointers one shared count and one lifetime.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions,
                                 public ICoreWebView2EnvironmentOptions2,
                                 public ICoreWebView2EnvironmentOptions3,
                                 public ICoreWebView2EnvironmentOptions4,
                                 public ICoreWebView2EnvironmentOptions5,
                                 public ICoreWebView2EnvironmentOptions6,
                                 public ICoreWebView2EnvironmentOptions7,
                                 public ICoreWebView2EnvironmentOptions8 {
public:
    // An optional text: absent (the browser's default) or set.
    struct Text {
        // Kept apart from `value` because an empty text is not an absent one: after Put(L"") Get
        // returns an allocated empty string, after Put(nullptr) it returns null.
        bool set = false;
        std::wstring value;

        // The caller receives a copy of its own and frees it with CoTaskMemFree; the stored text
        // is never lent out.
        HRESULT Get(LPWSTR* out) const {
            if (!out) return E_POINTER;
            *out = nullptr;
            // An absent text is a success with a null result, not an error.
            if (!set) return S_OK;
            // One unit more for the terminator: L"en" takes (2 + 1) * 2 = 6 bytes with the
            // two-byte wchar_t of Windows.
            const std::size_t bytes = (value.size() + 1) * sizeof(wchar_t);
            *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
            if (!*out) return E_OUTOFMEMORY;
            std::wmemcpy(*out, value.c_str(), value.size() + 1);
            return S_OK;
        }
        HRESULT Put(LPCWSTR text) {
            // The text is copied, so the caller's buffer may go after the call. Null must be
            // replaced below, because a std::wstring cannot be assigned from a null pointer.
            set = text != nullptr;
            value = text ? text : L"";
            return S_OK;
        }
    };

    // Only the target version starts as set; the arguments and the language stay absent until
    // someone puts them.
    EnvironmentOptions() { targetVersion_.Put(kTargetCompatibleBrowserVersion); }

    // [any thread]
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // COM identifies an object by its IUnknown pointer, so that request must give the same
        // address every time; it shares the branch of the first interface. The casts matter in all
        // branches: they move `this` to the part of the object that holds the interface asked for.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions))
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions2))
            *object = static_cast<ICoreWebView2EnvironmentOptions2*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions3))
            *object = static_cast<ICoreWebView2EnvironmentOptions3*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4))
            *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions5))
            *object = static_cast<ICoreWebView2EnvironmentOptions5*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions6))
            *object = static_cast<ICoreWebView2EnvironmentOptions6*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions7))
            *object = static_cast<ICoreWebView2EnvironmentOptions7*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions8))
            *object = static_cast<ICoreWebView2EnvironmentOptions8*>(this);
        else
            return E_NOINTERFACE;
        // Reached only when an interface was found. The new reference is the caller's to release;
        // for an unknown id the count stays as it was and the result is null.
        AddRef();
        return S_OK;
    }
    // Relaxed order is enough, since whoever adds a reference already holds one and the object
    // cannot go away meanwhile.
    ULONG STDMETHODCALLTYPE AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The release half publishes this thread's writes, and the acquire half lets the thread
        // that drops the last reference see those of the others before it deletes. With a count of
        // 1, fetch_sub returns 1 and `left` is 0.
        const ULONG left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        // Returned from the local copy, because `count_` no longer exists after the delete.
        return left;
    }

    // ICoreWebView2EnvironmentOptions
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return arguments_.Get(value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return arguments_.Put(value); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return language_.Get(value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return language_.Put(value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return targetVersion_.Get(value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return targetVersion_.Put(value);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
        return Report(singleSignOn_, value);
    }
    // The BOOL is kept as given, not reduced to TRUE or FALSE: a 2 put here reads back as 2. The
    // other flags do the same.
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override {
        singleSignOn_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions2
    HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override {
        return Report(exclusiveFolder_, value);
    }
    HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override {
        exclusiveFolder_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions3
    HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override {
        return Report(customCrashReporting_, value);
    }
    HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override {
        customCrashReporting_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions4: no custom schemes, and none can be added here.
    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                           ICoreWebView2CustomSchemeRegistration*** schemes) override {
        // Both pointers are checked before either is written, so a failed call changes nothing.
        if (!count || !schemes) return E_POINTER;
        *count = 0;
        *schemes = nullptr;
        // Zero with a null array is a complete answer, and it leaves the caller nothing to free.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
        // Refused rather than ignored, so that a caller does not take its schemes for registered.
        return E_NOTIMPL;
    }
    // ICoreWebView2EnvironmentOptions5
    HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override {
        return Report(trackingPrevention_, value);
    }
    HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override {
        trackingPrevention_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions6
    HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override {
        return Report(browserExtensions_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override {
        browserExtensions_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions7
    HRESULT STDMETHODCALLTYPE get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override {
        return Report(channelSearchKind_, value);
    }
    HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override {
        channelSearchKind_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override {
        return Report(releaseChannels_, value);
    }
    // Replaces the whole mask; a channel that is not in `value` is dropped, not kept from before.
    HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override {
        releaseChannels_ = value;
        return S_OK;
    }
    // ICoreWebView2EnvironmentOptions8
    HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override {
        return Report(scrollBarStyle_, value);
    }
    HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override {
        scrollBarStyle_ = value;
        return S_OK;
    }

private:
    // Private, so that only Release can end the object; one on the stack or a delete from outside
    // does not compile.
    ~EnvironmentOptions() = default;

    // A property's getter: the stored value into the caller's `value`.
    template <typename T>
    static HRESULT Report(T stored, T* value) {
        if (!value) return E_POINTER;
        *value = stored;
        return S_OK;
    }

    // Every release channel the SDK knows, its internal one (bit 4) included.
    static constexpr auto kAllChannels = static_cast<COREWEBVIEW2_RELEASE_CHANNELS>(
        static_cast<int>(COREWEBVIEW2_RELEASE_CHANNELS_STABLE) | static_cast<int>(COREWEBVIEW2_RELEASE_CHANNELS_BETA) |
        static_cast<int>(COREWEBVIEW2_RELEASE_CHANNELS_DEV) | static_cast<int>(COREWEBVIEW2_RELEASE_CHANNELS_CANARY) |
        (1 << 4));

    // Starts at 1 for the creator's reference, which MakeEnvironmentOptions passes on.
    std::atomic<ULONG> count_{1};
    Text arguments_;
    Text language_;
    Text targetVersion_;
    BOOL singleSignOn_ = FALSE;
    BOOL exclusiveFolder_ = FALSE;
    BOOL customCrashReporting_ = FALSE;
    // The one flag that is on by default.
    BOOL trackingPrevention_ = TRUE;
    BOOL browserExtensions_ = FALSE;
    COREWEBVIEW2_CHANNEL_SEARCH_KIND channelSearchKind_ = COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
    COREWEBVIEW2_RELEASE_CHANNELS releaseChannels_ = kAllChannels;
    COREWEBVIEW2_SCROLLBAR_STYLE scrollBarStyle_ = COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
};

}  // namespace

// The object is born with a count of 1, and that is the reference given to Adopt. Another AddRef
// here would keep the object from ever being deleted.
ComRef<ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions() {
    return ComRef<ICoreWebView2EnvironmentOptions>::Adopt(new EnvironmentOptions());
}

}  // namespace cranzel::platform
