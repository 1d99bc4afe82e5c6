// Type identity for values "of any type" (props, context values, signal
// cells): TypeKey is the address of a per-type tag, AnyBox owns one value
// with its key. A mismatched read answers null; the caller says what that means.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vuro {

class TypeKey {
public:
    template <class T>
    static TypeKey of() {
        static const Tag tag{name_of<T>()};
        return TypeKey(&tag);
    }

    friend bool operator==(TypeKey a, TypeKey b) { return a.tag_ == b.tag_; }
    friend bool operator<(TypeKey a, TypeKey b) { return a.tag_ < b.tag_; }
    std::size_t hash() const { return std::hash<const void*>{}(tag_); }
    // C++ name of the type, for messages.
    std::string name() const { return std::string(tag_->name); }

private:
    // The name comes from the compiler's function signature rather than RTTI,
    // so keys also work for pointers to types that are never completed.
    template <class T>
    static constexpr std::string_view name_of() {
        std::string_view signature = __PRETTY_FUNCTION__;
        const std::size_t start = signature.find("T = ") + 4;
        const std::size_t end = signature.find_first_of(";]", start);
        return signature.substr(start, end - start);
    }
    struct Tag {
        std::string_view name;
    };
    explicit TypeKey(const Tag* tag) : tag_(tag) {}
    const Tag* tag_;
};

template <class T>
TypeKey type_key() {
    return TypeKey::of<std::decay_t<T>>();
}

class AnyBox {
public:
    AnyBox() = default;
    template <class T, class D = std::decay_t<T>>
    requires(!std::is_same_v<D, AnyBox>) explicit AnyBox(T&& value)
        : key_(TypeKey::of<D>()), ptr_(new D(std::forward<T>(value)), [](void* p) { delete static_cast<D*>(p); }) {}

    template <class T, class... A>
    static AnyBox make(A&&... args) {
        AnyBox box;
        box.key_ = TypeKey::of<T>();
        box.ptr_ = Ptr(new T(std::forward<A>(args)...), [](void* p) { delete static_cast<T*>(p); });
        return box;
    }

    bool has_value() const { return ptr_ != nullptr; }
    TypeKey key() const { return key_; }
    template <class T>
    bool holds() const {
        return ptr_ && key_ == TypeKey::of<T>();
    }
    template <class T>
    T* get() {
        return holds<T>() ? static_cast<T*>(ptr_.get()) : nullptr;
    }
    template <class T>
    const T* get() const {
        return holds<T>() ? static_cast<const T*>(ptr_.get()) : nullptr;
    }
    void reset() { ptr_.reset(); }

private:
    using Ptr = std::unique_ptr<void, void (*)(void*)>;
    TypeKey key_ = TypeKey::of<void>();
    Ptr ptr_{nullptr, [](void*) {}};
};

}  // namespace vuro

template <>
struct std::hash<vuro::TypeKey> {
    std::size_t operator()(vuro::TypeKey k) const noexcept { return k.hash(); }
};
