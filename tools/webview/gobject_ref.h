#pragma once
// GObjectRef: one counted reference to a GObject, released with its owner. Shared
// (std::shared_ptr<GObjectRef>) where a std::function must carry it.

#include <glib-object.h>
#include <utility>

namespace cranzel::webview {

class GObjectRef {
public:
    GObjectRef() = default;
    // Takes a reference of its own.
    explicit GObjectRef(gpointer object) : object_(object ? g_object_ref(object) : nullptr) {}
    ~GObjectRef() {
        if (object_) g_object_unref(object_);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

    template <class T>
    T* As() const {
        return static_cast<T*>(object_);
    }

private:
    gpointer object_ = nullptr;
};

}  // namespace cranzel::webview
