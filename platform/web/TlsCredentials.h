#pragma once
// The certificate and key of the HTTPS listener, checked and read with OpenSSL so that every
// fault is reported in OpenSSL's words, and handed on as PEM text: the certificate followed by
// its chain, and the key decrypted with the configured password (held in memory only, and
// wiped when the credentials go).

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::web {

struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
    std::filesystem::path root;  // optional chain certificate sent with ours
    std::string keyPassword;
};

// What the files that exist hold, for words of the owner's own: the first fault found, and
// when the certificate is valid.
struct TlsFilesCheck {
    enum class Fault {
        None,
        CertificateUnreadable, // no PEM certificate in the certificate file
        KeyUnreadable,         // no PEM key in the key file
        KeyNotOpened,          // an encrypted key the password does not open
        KeyMismatch,           // the key is not the certificate's
        RootUnreadable,        // no PEM certificate in the root file
    };
    Fault fault = Fault::None;
    // The certificate's validity (UTC), when it could be read.
    std::optional<std::tm> notBefore;
    std::optional<std::tm> notAfter;
    bool notYetValid = false;
    bool expired = false;
};

// Reads the files that exist of `files` (a missing one is not a fault here).
TlsFilesCheck CheckTlsFiles(const TlsFiles& files);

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
