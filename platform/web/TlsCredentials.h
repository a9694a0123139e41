#pragma once
// The certificate and key of the HTTPS listener, checked and read with OpenSSL so that every
// fault is reported in OpenSSL's words, and handed on as PEM text: the certificate followed by
// its chain, and the key decrypted with the configured password (held in memory only, and
// wiped when the credentials go).

#include <filesystem>
#include <string>

namespace platform::web {

struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
    std::filesystem::path root;  // optional chain certificate sent with ours
    std::string keyPassword;
};

class TlsCredentials {
public:
    // Throws std::runtime_error saying which file is at fault and why.
    explicit TlsCredentials(const TlsFiles& files);
    ~TlsCredentials();
    TlsCredentials(const TlsCredentials&) = delete;
    TlsCredentials& operator=(const TlsCredentials&) = delete;

    const std::string& CertificateChainPem() const noexcept { return chain_; }
    const std::string& PrivateKeyPem() const noexcept { return key_; }

private:
    std::string chain_;
    std::string key_;
};

} // namespace platform::web
