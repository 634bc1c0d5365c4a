// References that turn empty when their target is destroyed. Every reference a
// behaviour keeps across frames (objects, transforms, behaviours, components,
// assets) is a Ref<T>; get() and the bool test of an empty one are safe and give
// nullptr / false; dereferencing one is a programmer error and asserts.
#pragma once

#include "engine/core/Assert.h"

#include <memory>
#include <type_traits>

namespace sb {

struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at. The token is shared with every Ref and
// flipped to dead when the target goes away.
class Trackable {
public:
    Trackable() : token_(std::make_shared<LifeToken>()) {}
    Trackable(const Trackable&) : token_(std::make_shared<LifeToken>()) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() { token_->alive = false; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            ptr_ = target;
            token_ = static_cast<const Trackable*>(target)->lifeToken();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.rawPointer()), token_(other.rawToken()) {}

    // The target, or nullptr once it has been destroyed (or was never set).
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    // Dereferencing asserts a live target: test the Ref (or take get()) first.
    T* operator->() const {
        T* p = get();
        SB_ASSERT(p, "an empty Ref is dereferenced; test it or use get() first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    // True when a target was set once, whether or not it still lives.
    bool wasSet() const { return token_ != nullptr; }

    T* rawPointer() const { return ptr_; }
    const std::shared_ptr<LifeToken>& rawToken() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

} // namespace sb
