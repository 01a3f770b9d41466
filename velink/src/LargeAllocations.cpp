// Print-size buffers (decoded pixels, ink, encoded files) are tens of
// megabytes, each written once. With 4 KiB pages every first touch is a page
// fault, and faults dominate a run on virtual machines; blocks of 2 MiB and
// more are therefore mapped on their own and offered transparent huge pages,
// which need one fault per 2 MiB. Everything else stays with malloc.
//
// Only the velink executable carries this replacement. Sanitizer builds keep
// the runtime's own allocator, which must see every block to check it.

#if !defined(__SANITIZE_ADDRESS__)

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLarge = std::size_t(2) << 20;

// Before every block, keeping malloc's 16-byte alignment.
struct alignas(16) Header {
    std::size_t mapped_length;  // 0 for a malloc block
    std::size_t reserved;
};

void* allocate(std::size_t size) noexcept {
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    const std::size_t total = size + sizeof(Header);
    void* block = nullptr;
    std::size_t mapped = 0;
    if (size >= kLarge) {
        void* p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, total, MADV_HUGEPAGE);  // a hint; refused where THP is off
            block = p;
            mapped = total;
        }
    }
    if (!block) block = std::malloc(total);
    if (!block) return nullptr;
    auto* header = static_cast<Header*>(block);
    header->mapped_length = mapped;
    return header + 1;
}

void release(void* p) noexcept {
    if (!p) return;
    Header* header = static_cast<Header*>(p) - 1;
    if (header->mapped_length)
        ::munmap(header, header->mapped_length);
    else
        std::free(header);
}

void* allocate_or_throw(std::size_t size) {
    for (;;) {
        if (void* p = allocate(size == 0 ? 1 : size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocate_or_null(std::size_t size) noexcept {
    try {
        return allocate_or_throw(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

#endif
