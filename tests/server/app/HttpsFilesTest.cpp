// The real server on each fault of its HTTPS files: one line in the owner's words on the output
// and in the log, with no TLS library text; HTTP serves on, and HTTPS listens only on files it
// can use.
#include "HalvikProcess.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <memory>

using namespace halviktest;
using namespace std::chrono_literals;

namespace {

// Written into main.ini's [SSL] CertificatePassword and used to encrypt key.pem, unless a case
// gives another keyPassword.
const char* const kPassword = "test-secret";

// Deleters so the OpenSSL objects are freed by unique_ptr.
struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

Key NewKey() { return Key(EVP_RSA_gen(2048)); }

// A self-signed certificate of `key`, valid from `startDays` to `endDays` from now.
Certificate NewCertificate(EVP_PKEY& key, long startDays, long endDays) {
    Certificate certificate(X509_new());
    // The version is zero-based, so 2 marks an X.509 v3 certificate.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // The offsets are in seconds. The default startDays -1 puts notBefore one day before now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), startDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), endDays * 86400);
    X509_set_pubkey(certificate.get(), &key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equals subject and the same key signs, making the certificate self-signed.
    X509_set_issuer_name(certificate.get(), name);
    X509_sign(certificate.get(), &key, EVP_sha256());
    return certificate;
}

// Writes the certificate's PEM text; used for both cert.pem and root.pem.
void WritePem(const std::filesystem::path& path, X509& certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, &certificate);
    std::fclose(file);
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY& key, const std::string& password) {
    FILE* file = std::fopen(path.c_str(), "w");
    // PKCS#8 encrypted with AES-256-CBC. Passing the password bytes directly means no password
    // callback is asked.
    PEM_write_PKCS8PrivateKey(file, &key, EVP_aes_256_cbc(), password.c_str(),
                              static_cast<int>(password.size()), nullptr, nullptr);
    std::fclose(file);
}

struct HttpsCase {
    const char* name;
    bool certificate = true;
    bool key = true;
    bool root = true;
    const char* keyPassword = kPassword;
    bool otherKey = false; // key.pem is not the certificate's
    long startDays = -1;
    long endDays = 30;
    // True where HTTPS is expected to listen despite the line: the warnings, not the faults.
    bool listens = false;
    // The owner's line after "Halvik: ", with FOLDER for the program folder, START and END
    // for the certificate's days.
    const char* line;
};

void PrintTo(const HttpsCase& value, std::ostream* out) { *out << value.name; }

// `days` from now as the lines give it (UTC).
std::string Day(long days) {
    // Example: days -2 gives the date two days before now, as "%Y-%m-%d" in UTC.
    const std::time_t when = std::time(nullptr) + days * 86400;
    std::tm utc{};
    gmtime_r(&when, &utc);
    // 16 bytes hold the ten characters of the date plus the terminating NUL.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Replaces only the first occurrence; each line holds a placeholder at most once.
std::string Filled(std::string text, const std::string& placeholder, const std::string& value) {
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

class HttpsFiles : public ::testing::TestWithParam<HttpsCase> {};

TEST_P(HttpsFiles, SaysWhatIsWrongInOneLine) {
    const auto& c = GetParam();
    ProgramFolder folder;
    const int port = FreePort();
    const int sslPort = FreePort();
    folder.Write("Server.xml", ServerXml(port, sslPort, "Access denied"));
    // main.ini holds only the SSL section, with CRLF line ends.
    folder.Write("main.ini", std::string("[SSL]\r\nCertificatePassword=") + kPassword + "\r\n");
    const Key key = NewKey();
    // Made even when cert.pem is not written, so the key and root.pem cases share it.
    const Certificate certificate = NewCertificate(*key, c.startDays, c.endDays);
    if (c.certificate)
        WritePem(folder / "cert.pem", *certificate);
    if (c.key)
        WriteKey(folder / "key.pem", c.otherKey ? *NewKey() : *key, c.keyPassword);
    if (c.root)
        WritePem(folder / "root.pem", *certificate);

    HalvikProcess process(folder);
    // HTTP listens before HTTPS is tried, so the HTTPS line is polled for afterwards.
    ASSERT_TRUE(WaitForListening(port, 20s)) << process.Output();
    const std::string line =
        Filled(Filled(Filled(c.line, "FOLDER", folder.Path().string()), "START", Day(c.startDays)),
               "END", Day(c.endDays));
    // On the output the line carries the "Halvik: " prefix and a closing ".\n". In the log it has
    // no period, and its MType is Server.
    EXPECT_TRUE(Eventually([&] {
        return process.Output().find("Halvik: " + line + ".\n") != std::string::npos;
    })) << process.Output();
    EXPECT_TRUE(Eventually([&] {
        const auto rows = LogRows(folder);
        return std::find(rows.begin(), rows.end(), line + "|Server") != rows.end();
    })) << folder.Read("Applog.xml");
    const auto output = process.Output();
    EXPECT_EQ(output.find("error:"), std::string::npos) << output;
    // "error:" and "routines" would be TLS library error text.
    EXPECT_EQ(output.find("routines"), std::string::npos) << output;
    // One line about HTTPS, not one per fault found on the way.
    std::size_t lines = 0;
    std::istringstream stream(output);
    for (std::string text; std::getline(stream, text);)
        lines += text.find("HTTPS") != std::string::npos;
    EXPECT_EQ(lines, 1u) << output;
    // 10 s where HTTPS should listen; 300 ms where it should not.
    EXPECT_EQ(WaitForListening(sslPort, c.listens ? 10s : 300ms), c.listens);
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
}

// The first five faults leave HTTPS off. Expired, NotYetValid and RootMissing are warnings, and
// HTTPS still listens.
INSTANTIATE_TEST_SUITE_P(
    Causes, HttpsFiles,
    ::testing::Values(
        HttpsCase{.name = "NoFiles", .certificate = false, .key = false, .root = false,
                  .line = "HTTPS is off: the program folder FOLDER holds no certificate: HTTPS "
                          "needs cert.pem (the certificate), key.pem (its key) and root.pem (the "
                          "certificate that signed it) there; scripts/run makes a set"},
        HttpsCase{.name = "KeyMissing", .key = false,
                  .line = "HTTPS is off: key.pem (the certificate's key) is missing from the "
                          "program folder FOLDER"},
        HttpsCase{.name = "CertificateMissing", .certificate = false,
                  .line = "HTTPS is off: cert.pem (the certificate) is missing from the program "
                          "folder FOLDER"},
        HttpsCase{.name = "KeyNotOpenedByThePassword", .keyPassword = "another-secret",
                  .line = "HTTPS is off: key.pem is not opened by the password that main.ini "
                          "gives in [SSL] CertificatePassword; set that password there, or make "
                          "key.pem again with it"},
        HttpsCase{.name = "KeyOfAnotherCertificate", .otherKey = true,
                  .line = "HTTPS is off: key.pem is not the key of the certificate cert.pem; put "
                          "the key and certificate that were made together"},
        HttpsCase{.name = "Expired", .startDays = -30, .endDays = -2, .listens = true,
                  .line = "HTTPS: the certificate cert.pem expired on END: browsers warn of it or "
                          "refuse it; make a new one"},
        HttpsCase{.name = "NotYetValid", .startDays = 3, .endDays = 30, .listens = true,
                  .line = "HTTPS: the certificate cert.pem is valid only from START: browsers "
                          "warn of it or refuse it until then; check the machine's clock or make "
                          "a new one"},
        HttpsCase{.name = "RootMissing", .root = false, .listens = true,
                  .line = "HTTPS: root.pem (the certificate that signed cert.pem) is missing from "
                          "the program folder FOLDER: HTTPS serves without it, and browsers that "
                          "are to trust the server are given it from there"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
