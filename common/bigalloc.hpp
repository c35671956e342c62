// Allocator for the large per-row and per-key arrays: big blocks come straight
// from mmap with transparent huge pages requested, so filling tens of millions
// of entries costs a few hundred page faults instead of hundreds of thousands;
// and resize() leaves new elements uninitialised (fresh pages are zero anyway,
// and every caller writes before it reads).
#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace spine {

template <class T>
struct BigAllocator {
    using value_type = T;
    static constexpr std::size_t kBig = std::size_t{1} << 21;

    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kBig) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kBig) ::operator delete(p);
        else ::munmap(p, bytes);
    }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept { return true; }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

}  // namespace spine
