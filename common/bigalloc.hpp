// The one container for the large per-row and per-key arrays.
//
// Tens of millions of entries are the usual case, so three costs matter more
// than anything a general vector offers. Fresh memory: the kernel clears every
// page it hands out, so big arrays come straight from mmap with transparent huge
// pages requested (a few hundred page faults instead of hundreds of thousands),
// and resize() leaves new elements uninitialised (fresh pages are zero anyway,
// and every caller writes before it reads). Growth: a big array grows by
// remapping its pages (mremap), never by copying, so it never needs room for
// two copies of itself. Address space: reserve() only takes address space;
// pages are used as they fill. Small arrays (below 2 MiB) stay on the ordinary
// heap, where the sanitizers watch every access.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

namespace spine {

template <class T>
class BigArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    static constexpr std::size_t kBigBytes = std::size_t{1} << 21;

    BigArray() = default;
    // n elements, uninitialised.
    explicit BigArray(std::size_t n) { resize(n); }
    BigArray(std::size_t n, const T& v) { assign(n, v); }
    BigArray(std::initializer_list<T> init) { append(init.begin(), init.size()); }
    BigArray(BigArray&& o) noexcept { swap(o); }
    BigArray& operator=(BigArray&& o) noexcept {
        BigArray(std::move(o)).swap(*this);
        return *this;
    }
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() { free(data_, cap_); }

    std::size_t size() const noexcept { return n_; }
    std::size_t capacity() const noexcept { return cap_; }
    bool empty() const noexcept { return n_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + n_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + n_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T& back() noexcept { return data_[n_ - 1]; }
    const T& back() const noexcept { return data_[n_ - 1]; }

    void reserve(std::size_t n) {
        if (n > cap_) reallocate(n);
    }
    // New elements are left uninitialised.
    void resize(std::size_t n) {
        reserve(n);
        n_ = n;
    }
    void assign(std::size_t n, const T& v) {
        resize(n);
        std::fill(data_, data_ + n, v);
    }
    void push_back(const T& v) {
        if (n_ == cap_) grow(n_ + 1);
        data_[n_++] = v;
    }
    void append(const T* p, std::size_t count) {
        if (count > cap_ - n_) grow(n_ + count);
        if (count) std::memcpy(static_cast<void*>(data_ + n_), p, count * sizeof(T));
        n_ += count;
    }
    void clear() noexcept { n_ = 0; }
    // Gives all memory back.
    void release() noexcept { BigArray().swap(*this); }
    void swap(BigArray& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(n_, o.n_);
        std::swap(cap_, o.cap_);
    }

private:
    static constexpr std::size_t maxSize() noexcept { return (std::size_t{1} << 62) / sizeof(T); }
    static bool big(std::size_t cap) noexcept { return cap * sizeof(T) >= kBigBytes; }

    // Doubling: a row at a time costs amortised O(1).
    void grow(std::size_t need) { reallocate(std::max(need, cap_ < 16 ? 16 : cap_ * 2)); }

    void reallocate(std::size_t cap) {
        if (cap > maxSize()) throw std::length_error("BigArray too large");
        T* p;
        if (!big(cap)) {
            p = static_cast<T*>(::operator new(cap * sizeof(T)));
            if (n_) std::memcpy(static_cast<void*>(p), data_, n_ * sizeof(T));
            free(data_, cap_);
        } else if (big(cap_)) {
            void* m = ::mremap(data_, cap_ * sizeof(T), cap * sizeof(T), MREMAP_MAYMOVE);
            if (m == MAP_FAILED) throw std::bad_alloc();
            p = static_cast<T*>(m);
            ::madvise(m, cap * sizeof(T), MADV_HUGEPAGE);  // only advice: fine if refused
        } else {
            void* m = ::mmap(nullptr, cap * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED) throw std::bad_alloc();
            ::madvise(m, cap * sizeof(T), MADV_HUGEPAGE);
            p = static_cast<T*>(m);
            if (n_) std::memcpy(static_cast<void*>(p), data_, n_ * sizeof(T));
            free(data_, cap_);
        }
        data_ = p;
        cap_ = cap;
    }

    static void free(T* p, std::size_t cap) noexcept {
        if (!p) return;
        if (big(cap)) ::munmap(p, cap * sizeof(T));
        else ::operator delete(p);
    }

    T* data_ = nullptr;
    std::size_t n_ = 0, cap_ = 0;
};

// A bit per element (a row of a listing, say), in one array of words.
class Bits {
public:
    void resize(std::size_t n) { w_.assign((n + 63) / 64, 0); }
    void set(std::size_t i, bool v) noexcept {
        const std::uint64_t m = std::uint64_t{1} << (i % 64);
        if (v) w_[i / 64] |= m;
        else w_[i / 64] &= ~m;
    }
    bool operator[](std::size_t i) const noexcept { return (w_[i / 64] >> (i % 64)) & 1u; }
    // Appends bit i of a growing array (pushBack in order 0, 1, 2, ...).
    void pushBack(std::size_t i, bool v) {
        if (i % 64 == 0) w_.push_back(0);
        if (v) w_[i / 64] |= std::uint64_t{1} << (i % 64);
    }

private:
    BigArray<std::uint64_t> w_;
};

}  // namespace spine
