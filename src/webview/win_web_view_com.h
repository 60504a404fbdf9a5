#pragma once
// The small amount of COM the web view host needs: a counted reference and handler
// objects whose Invoke runs a function.
//
// WebView2 hands every result and event to an object implementing one handler
// interface with a single Invoke. MakeHandler<Interface, IID>(function) builds such an
// object; its count changes atomically, because the browser may take and drop
// references from its own threads even though it calls Invoke on the UI thread only.

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

#include <windows.h>
#include <unknwn.h>

namespace cranzel::platform {

// A counted reference to a COM object; releases it when it goes.
template <class T>
class ComRef {
public:
    ComRef() noexcept = default;
    ComRef(std::nullptr_t) noexcept {}
    ComRef(const ComRef& other) noexcept : ptr_(other.ptr_) { AddRef(); }
    ComRef(ComRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~ComRef() { Reset(); }
    ComRef& operator=(ComRef other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    // Takes a reference of `ptr` of its own (an interface the caller does not own).
    static ComRef Retain(T* ptr) noexcept {
        ComRef ref;
        ref.ptr_ = ptr;
        ref.AddRef();
        return ref;
    }
    // Takes over the reference the caller holds (an out-parameter just filled).
    static ComRef Adopt(T* ptr) noexcept {
        ComRef ref;
        ref.ptr_ = ptr;
        return ref;
    }

    // Asks `from` for interface `iid`; empty when it has none.
    template <class From>
    static ComRef Query(From* from, REFIID iid) noexcept {
        ComRef ref;
        if (from && FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(&ref.ptr_)))) ref.ptr_ = nullptr;
        return ref;
    }

    void Reset() noexcept {
        if (T* ptr = std::exchange(ptr_, nullptr)) ptr->Release();
    }
    // The address of an empty pointer, for an out-parameter that hands over a reference.
    T** Out() noexcept {
        Reset();
        return &ptr_;
    }

    T* Get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

private:
    void AddRef() noexcept {
        if (ptr_) ptr_->AddRef();
    }
    T* ptr_ = nullptr;
};

// A handler object for `Interface` (whose identifier is `Iid`) that forwards Invoke to
// a function.
template <class Interface, const IID& Iid, class Signature = decltype(&Interface::Invoke)>
class ComHandler;

template <class Interface, const IID& Iid, class... Args>
class ComHandler<Interface, Iid, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
public:
    using Function = std::function<HRESULT(Args...)>;

    explicit ComHandler(Function function) : function_(std::move(function)) {}

    // [any thread]
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, Iid) || IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // [any thread]
    ULONG STDMETHODCALLTYPE AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // [any thread]
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    // [ui] A result or an event. The object stays alive until the function returns,
    // even when the function (closing the browser from inside an event) makes WebView2
    // drop its reference.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        AddRef();
        const HRESULT result = function_ ? function_(args...) : S_OK;
        Release();
        return result;
    }

private:
    ~ComHandler() = default;
    std::atomic<ULONG> count_{1};
    Function function_;
};

// A new handler object for `Interface` running `function`; the reference is the caller's.
template <class Interface, const IID& Iid, class F>
ComRef<Interface> MakeHandler(F&& function) {
    return ComRef<Interface>::Adopt(new ComHandler<Interface, Iid>(std::forward<F>(function)));
}

}  // namespace cranzel::platform
