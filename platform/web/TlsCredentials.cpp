/*
 * Checks and loads the HTTPS listener's certificate, optional root certificate and private key
 * with OpenSSL. CheckTlsFiles reads each file that exists on its own and stops at the first fault,
 * recording the certificate's validity window so the owner can describe problems in its own words.
 * The TlsCredentials constructor loads everything into a temporary SSL_CTX through LoadInto, which
 * reports failures in OpenSSL's text. It then writes the certificate, its chain, the root and the
 * decrypted key out as PEM through memory BIOs. Copies of the password and of the decrypted key
 * are wiped with OPENSSL_cleanse once they are no longer needed.
 */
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

// Takes the oldest queued OpenSSL error and clears the rest of the queue, so a later call does not
// report a stale error. With nothing queued, only `what` is returned.
std::string OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    // ERR_error_string_n truncates to the 256-byte buffer and always NUL-terminates it.
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

// Password callback: copies the std::string given as userdata into OpenSSL's buffer, cut to the
// buffer's size, and returns the count without writing a NUL. For example, a 40-byte password with
// size 32 copies 32 bytes and returns 32.
int PasswordCallback(char* buffer, int size, int, void* userdata) {
    const auto* password = static_cast<const std::string*>(userdata);
    const int length = static_cast<int>(std::min<std::size_t>(password->size(), size));
    std::memcpy(buffer, password->data(), length);
    return length;
}

// Deleters so that unique_ptr frees OpenSSL objects on every return and throw path.
struct ContextFree {
    void operator()(SSL_CTX* ctx) const noexcept { SSL_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// Loads certificate, optional root and key into `ctx`; returns an error text or empty.
std::string LoadInto(SSL_CTX& ctx, const TlsFiles& files) {
    // Reads the leaf certificate first, and any further certificates in the file as its chain.
    if (SSL_CTX_use_certificate_chain_file(&ctx, files.certificate.c_str()) != 1)
        return OpenSslError("certificate " + files.certificate.string());
    std::error_code ec;
    // A root path that is set but missing, or whose existence cannot be checked, is skipped rather
    // than reported. Passing ec keeps exists from throwing.
    if (!files.root.empty() && std::filesystem::exists(files.root, ec)) {
        FILE* file = std::fopen(files.root.c_str(), "r");
        // Only the first PEM certificate in the root file is read.
        X509* root = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
        if (file != nullptr)
            std::fclose(file);
        if (root == nullptr)
            return OpenSslError("root certificate " + files.root.string());
        // On failure the certificate is still owned here, so it is freed before returning.
        if (SSL_CTX_add_extra_chain_cert(&ctx, root) != 1) {  // takes ownership on success
            X509_free(root);
            return OpenSslError("root certificate " + files.root.string());
        }
    }
    // The callback reads a local copy, so that copy can be wiped right after the key load without
    // touching files.keyPassword.
    std::string password = files.keyPassword;
    SSL_CTX_set_default_passwd_cb(&ctx, PasswordCallback);
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, &password);
    const bool keyLoaded =
        SSL_CTX_use_PrivateKey_file(&ctx, files.privateKey.c_str(), SSL_FILETYPE_PEM) == 1;
    // Reset because the userdata points at `password`, which ends with this function.
    SSL_CTX_set_default_passwd_cb_userdata(&ctx, nullptr);
    OPENSSL_cleanse(password.data(), password.size());
    if (!keyLoaded)
        return OpenSslError("private key " + files.privateKey.string());
    // Confirms that the loaded key belongs to the loaded certificate, so a mismatched pair fails
    // here rather than at a handshake.
    if (SSL_CTX_check_private_key(&ctx) != 1)
        return OpenSslError("private key does not match the certificate");
    return {};
}

// Copies a memory BIO's bytes into a string. An empty BIO gives an empty string.
std::string Text(BIO& bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(&bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

struct X509Free {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

// An empty path, or one whose existence check fails, counts as absent.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// Errors from opening or parsing are cleared, so a null result is the only sign of failure and the
// error queue stays empty for later calls.
Certificate ReadCertificate(const std::filesystem::path& path) {
    Bio file(BIO_new_file(path.c_str(), "r"));
    Certificate certificate(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return certificate;
}

// Converts to a broken-down UTC time. A null or unconvertible time gives nullopt.
std::optional<std::tm> Utc(const ASN1_TIME* time) {
    std::tm value{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &value) != 1)
        return std::nullopt;
    return value;
}

// Whether the key file says it is encrypted (its PEM label or header does).
bool EncryptedKeyFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as not encrypted.
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    // Only the first 4095 bytes are searched, leaving one byte for the terminator, so the marker
    // must appear within them.
    char head[4096];
    const std::size_t size = std::fread(head, 1, sizeof head - 1, file);
    std::fclose(file);
    head[size] = '\0';
    return std::strstr(head, "ENCRYPTED") != nullptr;
}

} // namespace

// Faults are checked in this order: certificate, key, root. The first fault ends the check. For
// example, with a readable certificate and a key the password cannot open, fault is KeyNotOpened
// and the root file is never read.
TlsFilesCheck CheckTlsFiles(const TlsFiles& files) {
    using Fault = TlsFilesCheck::Fault;
    TlsFilesCheck check;
    Certificate certificate;
    if (Exists(files.certificate)) {
        certificate = ReadCertificate(files.certificate);
        if (!certificate) {
            check.fault = Fault::CertificateUnreadable;
            return check;
        }
        check.notBefore = Utc(X509_get0_notBefore(certificate.get()));
        check.notAfter = Utc(X509_get0_notAfter(certificate.get()));
        // X509_cmp_current_time is positive for a time in the future and negative for one in the
        // past.
        check.notYetValid = X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0;
        check.expired = X509_cmp_current_time(X509_get0_notAfter(certificate.get())) < 0;
    }
    if (Exists(files.privateKey)) {
        std::string password = files.keyPassword;
        Bio file(BIO_new_file(files.privateKey.c_str(), "r"));
        std::unique_ptr<EVP_PKEY, KeyFree> key(
            file ? PEM_read_bio_PrivateKey(file.get(), nullptr, PasswordCallback, &password) : nullptr);
        OPENSSL_cleanse(password.data(), password.size());
        ERR_clear_error();
        if (!key) {
            // The key file's own ENCRYPTED marker decides whether the password is taken as the
            // cause.
            check.fault = EncryptedKeyFile(files.privateKey) ? Fault::KeyNotOpened : Fault::KeyUnreadable;
            return check;
        }
        // With no certificate read, the key is only checked for being readable, not for matching.
        if (certificate && X509_check_private_key(certificate.get(), key.get()) != 1) {
            ERR_clear_error();
            check.fault = Fault::KeyMismatch;
            return check;
        }
    }
    if (Exists(files.root) && !ReadCertificate(files.root))
        check.fault = Fault::RootUnreadable;
    return check;
}

// The context serves only as a loader and is freed when the constructor ends.
TlsCredentials::TlsCredentials(const TlsFiles& files) {
    std::unique_ptr<SSL_CTX, ContextFree> ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx)
        throw std::runtime_error(OpenSslError("TLS context"));
    if (const std::string error = LoadInto(*ctx, files); !error.empty())
        throw std::runtime_error(error);

    Bio chain(BIO_new(BIO_s_mem()));
    Bio key(BIO_new(BIO_s_mem()));
    // `written` carries through every write: after one fails, the rest are skipped and a single
    // error is thrown.
    bool written = chain && key && PEM_write_bio_X509(chain.get(), SSL_CTX_get0_certificate(ctx.get())) == 1;
    // The chain from the certificate file, then the root file's certificate.
    STACK_OF(X509)* chained = nullptr;
    // A null stack gives sk_X509_num a negative count, so the loop body does not run for it.
    SSL_CTX_get0_chain_certs(ctx.get(), &chained);
    STACK_OF(X509)* extra = nullptr;
    SSL_CTX_get_extra_chain_certs(ctx.get(), &extra);
    for (STACK_OF(X509)* list : {chained, extra}) {
        for (int i = 0; written && i < sk_X509_num(list); ++i)
            written = PEM_write_bio_X509(chain.get(), sk_X509_value(list, i)) == 1;
    }
    // No cipher and no password, so the PEM holds the decrypted key.
    written = written && PEM_write_bio_PrivateKey(key.get(), SSL_CTX_get0_privatekey(ctx.get()),
                                                  nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (!written)
        throw std::runtime_error(OpenSslError("TLS credentials"));
    chain_ = Text(*chain);
    key_ = Text(*key);
    // Wipes the key BIO's buffer before the BIO frees it; key_ keeps the copy that is handed on.
    char* data = nullptr;
    if (const long size = BIO_get_mem_data(key.get(), &data); size > 0)
        OPENSSL_cleanse(data, static_cast<std::size_t>(size));
}

// Wipes the decrypted key text before the string releases its memory.
TlsCredentials::~TlsCredentials() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

} // namespace platform::web
