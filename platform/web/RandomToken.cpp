#include "web/RandomToken.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

namespace platform::web {

namespace {

[[noreturn]] void ThrowGeneratorError() {
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    throw std::runtime_error(text);
}

void FillRandom(unsigned char* bytes, std::size_t count) {
    if (RAND_bytes(bytes, static_cast<int>(count)) != 1)
        ThrowGeneratorError();
}

// Random bytes drawn from the generator a page at a time and handed out in small pieces: each
// draw locks the generator and checks for a fork, which costs more than the bytes of a token.
// The page is one the kernel empties in a forked child (MADV_WIPEONFORK), so that a child
// never hands out what its parent does; where that cannot be had, every piece is drawn anew.
// Bytes handed out are wiped from the page.
class RandomReserve {
public:
    RandomReserve() {
        void* mapped = ::mmap(nullptr, sizeof(Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        if (::madvise(mapped, sizeof(Page), MADV_WIPEONFORK) != 0) {
            ::munmap(mapped, sizeof(Page));
            return;
        }
        page_ = static_cast<Page*>(mapped);  // zero-filled: nothing left to hand out
    }
    ~RandomReserve() {
        if (page_ == nullptr)
            return;
        OPENSSL_cleanse(page_, sizeof(Page));
        ::munmap(page_, sizeof(Page));
    }
    RandomReserve(const RandomReserve&) = delete;
    RandomReserve& operator=(const RandomReserve&) = delete;

    void Take(unsigned char* out, std::size_t count) {
        if (page_ == nullptr || count > sizeof page_->bytes) {
            FillRandom(out, count);
            return;
        }
        if (page_->left < count) {
            FillRandom(page_->bytes, sizeof page_->bytes);
            page_->left = sizeof page_->bytes;
        }
        unsigned char* const from = page_->bytes + (sizeof page_->bytes - page_->left);
        std::memcpy(out, from, count);
        OPENSSL_cleanse(from, count);
        page_->left -= count;
    }

private:
    struct Page {
        std::size_t left;  // unused bytes at the end of `bytes`; 0 in a forked child
        unsigned char bytes[4096 - sizeof(std::size_t)];
    };
    Page* page_ = nullptr;
};

} // namespace

std::string NewRandomToken() {
    // One reserve per thread: threads never wait on each other's draws.
    thread_local RandomReserve reserve;
    unsigned char bytes[16];
    reserve.Take(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * sizeof bytes, '\0');
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    OPENSSL_cleanse(bytes, sizeof bytes);
    return out;
}

bool TokensEqual(const std::string& a, const std::string& b) noexcept {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace platform::web
