// Per-thread pool of small blocks for value cells and effect callables, which
// come and go with every signal and effect. Blocks never leave their thread;
// the pool lives inside the thread's runtime and goes after everything in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vuro::detail {

class BlockPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxBlock = 256;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    void* allocate(std::size_t size) {
        const std::size_t cls = class_of(size);
        if (FreeBlock* b = free_[cls]) {
            free_[cls] = b->next;
            return b;
        }
        return carve(cls);
    }
    void deallocate(void* p, std::size_t size) {
        const std::size_t cls = class_of(size);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[cls];
        free_[cls] = b;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t class_of(std::size_t size) { return (size + kGranule - 1) / kGranule; }
    void* carve(std::size_t cls);

    FreeBlock* free_[kMaxBlock / kGranule + 1] = {};
    char* chunk_next_ = nullptr;
    char* chunk_end_ = nullptr;
    std::vector<void*> chunks_;
};

// The calling thread's pool; creates the thread's runtime when needed.
BlockPool& thread_pool();

inline thread_local constinit BlockPool* tls_pool = nullptr;

template <class T>
inline constexpr bool kPooled = sizeof(T) <= BlockPool::kMaxBlock && alignof(T) <= BlockPool::kGranule;

template <class T>
void* allocate_block() {
    if constexpr (kPooled<T>) {
        BlockPool* pool = tls_pool;
        return (pool != nullptr ? *pool : thread_pool()).allocate(sizeof(T));
    } else {
        return ::operator new (sizeof(T), std::align_val_t{alignof(T)});
    }
}

template <class T>
void free_block(void* p) {
    if constexpr (kPooled<T>) {
        tls_pool->deallocate(p, sizeof(T));
    } else {
        ::operator delete (p, std::align_val_t{alignof(T)});
    }
}

// Builds a T in a pooled block; the block goes back if the constructor fails.
template <class T, class... A>
T* make_pooled(A&&... args) {
    void* p = allocate_block<T>();
    try {
        return ::new (p) T(static_cast<A&&>(args)...);
    } catch (...) {
        free_block<T>(p);
        throw;
    }
}

template <class T>
void delete_pooled(T* p) {
    p->~T();
    free_block<T>(p);
}

}  // namespace vuro::detail
