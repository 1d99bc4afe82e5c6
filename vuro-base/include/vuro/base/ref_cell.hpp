// A single-threaded shared cell with borrow checks in every build: any number
// of shared borrows, or one exclusive borrow. A conflict stops with the quoted
// texts. The house rule around it: copy out, release, then call program code.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <utility>

#include "vuro/base/panic.hpp"

namespace vuro {

template <class T>
class RefCell;

// Shared borrow guard.
template <class T>
class Ref {
public:
    Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    Ref& operator=(Ref&&) = delete;
    ~Ref() { release(); }

    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }
    const T& get() const { return cell_->value_; }
    void release() {
        if (cell_) std::exchange(cell_, nullptr)->borrow_ -= 1;
    }

private:
    friend class RefCell<T>;
    explicit Ref(const RefCell<T>* cell) : cell_(cell) { cell_->borrow_ += 1; }
    const RefCell<T>* cell_;
};

// Exclusive borrow guard.
template <class T>
class RefMut {
public:
    RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
    RefMut& operator=(RefMut&&) = delete;
    ~RefMut() { release(); }

    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }
    T& get() const { return cell_->value_; }
    void release() {
        if (cell_) std::exchange(cell_, nullptr)->borrow_ = 0;
    }

private:
    friend class RefCell<T>;
    explicit RefMut(const RefCell<T>* cell) : cell_(cell) { cell_->borrow_ = -1; }
    const RefCell<T>* cell_;
};

template <class T>
class RefCell {
public:
    RefCell() = default;
    explicit RefCell(T value) : value_(std::move(value)) {}
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;

    Ref<T> borrow(std::source_location loc = std::source_location::current()) const {
        if (borrow_ < 0) panic("RefCell already mutably borrowed", loc);
        return Ref<T>(this);
    }
    RefMut<T> borrow_mut(std::source_location loc = std::source_location::current()) const {
        if (borrow_ > 0) panic("RefCell already borrowed", loc);
        if (borrow_ < 0) panic("RefCell already mutably borrowed", loc);
        return RefMut<T>(this);
    }
    std::optional<Ref<T>> try_borrow() const {
        if (borrow_ < 0) return std::nullopt;
        return Ref<T>(this);
    }
    std::optional<RefMut<T>> try_borrow_mut() const {
        if (borrow_ != 0) return std::nullopt;
        return RefMut<T>(this);
    }

    bool is_borrowed() const { return borrow_ != 0; }
    bool is_mutably_borrowed() const { return borrow_ < 0; }

    // Swaps in a new value under an exclusive borrow and hands the old one back.
    T replace(T value, std::source_location loc = std::source_location::current()) {
        auto guard = borrow_mut(loc);
        return std::exchange(*guard, std::move(value));
    }

private:
    friend class Ref<T>;
    friend class RefMut<T>;
    mutable T value_{};
    mutable std::int64_t borrow_ = 0;  // 0 free, n > 0 readers, -1 writer
};

}  // namespace vuro
