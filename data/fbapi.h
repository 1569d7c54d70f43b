#pragma once
// The Firebird client library's OO API as the data layer uses it: the master
// interface, a status that throws, and references released with their scope.
#include <firebird/Interface.h>

#include "data/shutdown.h"

namespace fb = Firebird;

namespace tcese::fbapi {

inline fb::IMaster* master() {
    static fb::IMaster* m = [] {
        data::noteEngineUsed();
        return fb::fb_get_master_interface();
    }();
    return m;
}

inline fb::IUtil* util() { return master()->getUtilInterface(); }

// A status that throws FbException on error, disposed with its owner.
class Status : public fb::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Releases a reference when the scope ends unless taken back.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p_(o.take()) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.take();
        }
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* take() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* p = nullptr) {
        if (p_) p_->release();
        p_ = p;
    }

private:
    T* p_ = nullptr;
};

}  // namespace tcese::fbapi
