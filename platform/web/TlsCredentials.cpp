#include "web/TlsCredentials.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace platform::web {

namespace {

std::string OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

int PasswordCallback(char* buffer, int size, int, void* userdata) {
    const auto* password = static_cast<const std::string*>(userdata);
    const int length = static_cast<int>(std::min<std::size_t>(password->size(), size));
    std::memcpy(buffer, password->data(), length);
    return length;
}

struct ContextFree {
    void operator()(SSL_CTX* ctx) const noexcept { SSL_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// Loads certificate, optional root and key into `ctx`; returns an error text or empty.
std::string LoadInto(SSL_CTX& ctx, const TlsFiles& files) {
    if (SSL_CTX_use_certificate_chain_file(&ctx, files.certificate.c_str()) != 1)
        return OpenSslError("certificate " + files.certificate.string());
    std::error_code ec;
    if (!files.root.empty() && std::filesystem::exists(files.root, ec)) {
        FILE* file = std::fopen(files.root.c_str(), "r");
        X509* root = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
        if (file != nullptr)
            std::fclose(file);
        if (root == nullptr)
            return OpenSslError("root certificate " + files.root.string());
        if (SSL_CTX_add_extra_chain_cert(&ctx, root) != 1) {  // takes ownership on success
            X509_free(root);
            return OpenSslError("root certificate " + files.root.string());
        }
    }
    std::string password = files.keyPassword;
    SSL_CTX_set_default_passwd_cb(&ctx, PasswordCallback);
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, &password);
    const bool keyLoaded =
        SSL_CTX_use_PrivateKey_file(&ctx, files.privateKey.c_str(), SSL_FILETYPE_PEM) == 1;
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, nullptr);
    OPENSSL_cleanse(password.data(), password.size());
    if (!keyLoaded)
        return OpenSslError("private key " + files.privateKey.string());
    if (SSL_CTX_check_private_key(&ctx) != 1)
        return OpenSslError("private key does not match the certificate");
    return {};
}

std::string Text(BIO& bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(&bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

} // namespace

TlsCredentials::TlsCredentials(const TlsFiles& files) {
    std::unique_ptr<SSL_CTX, ContextFree> ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx)
        throw std::runtime_error(OpenSslError("TLS context"));
    if (const std::string error = LoadInto(*ctx, files); !error.empty())
        throw std::runtime_error(error);

    Bio chain(BIO_new(BIO_s_mem()));
    Bio key(BIO_new(BIO_s_mem()));
    bool written = chain && key && PEM_write_bio_X509(chain.get(), SSL_CTX_get0_certificate(ctx.get())) == 1;
    // The chain from the certificate file, then the root file's certificate.
    STACK_OF(X509)* chained = nullptr;
    SSL_CTX_get0_chain_certs(ctx.get(), &chained);
    STACK_OF(X509)* extra = nullptr;
    SSL_CTX_get_extra_chain_certs(ctx.get(), &extra);
    for (STACK_OF(X509)* list : {chained, extra}) {
        for (int i = 0; written && i < sk_X509_num(list); ++i)
            written = PEM_write_bio_X509(chain.get(), sk_X509_value(list, i)) == 1;
    }
    written = written && PEM_write_bio_PrivateKey(key.get(), SSL_CTX_get0_privatekey(ctx.get()),
                                                  nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (!written)
        throw std::runtime_error(OpenSslError("TLS credentials"));
    chain_ = Text(*chain);
    key_ = Text(*key);
    char* data = nullptr;
    if (const long size = BIO_get_mem_data(key.get(), &data); size > 0)
        OPENSSL_cleanse(data, static_cast<std::size_t>(size));
}

TlsCredentials::~TlsCredentials() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

} // namespace platform::web
