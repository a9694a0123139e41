#include "HttpsFilesReport.h"

#include <cstdio>
#include <system_error>

namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string Day(const std::optional<std::tm>& time) {
    if (!time)
        return "an unknown day";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time->tm_year + 1900, time->tm_mon + 1,
                  time->tm_mday);
    return text;
}

// The refusal for the files that exist but cannot be used.
void Refuse(HttpsFilesReport& report, const platform::web::TlsFilesCheck& check) {
    using Fault = platform::web::TlsFilesCheck::Fault;
    switch (check.fault) {
    case Fault::None:
        return;
    case Fault::CertificateUnreadable:
        report.refusal = "cert.pem holds no certificate that can be read (a PEM certificate is "
                         "needed)";
        report.brief = "bad certificate";
        return;
    case Fault::KeyUnreadable:
        report.refusal = "key.pem holds no key that can be read (a PEM private key is needed)";
        report.brief = "bad key";
        return;
    case Fault::KeyNotOpened:
        report.refusal = "key.pem is not opened by the password that main.ini gives in [SSL] "
                         "CertificatePassword; set that password there, or make key.pem again "
                         "with it";
        report.brief = "key password";
        return;
    case Fault::KeyMismatch:
        report.refusal = "key.pem is not the key of the certificate cert.pem; put the key and "
                         "certificate that were made together";
        report.brief = "key not cert's";
        return;
    case Fault::RootUnreadable:
        report.refusal = "root.pem holds no certificate that can be read (a PEM certificate is "
                         "needed)";
        report.brief = "bad root.pem";
        return;
    }
}

} // namespace

HttpsFilesReport ReportHttpsFiles(const platform::web::TlsFiles& tls) {
    HttpsFilesReport report;
    const std::string folder = tls.certificate.parent_path().string();
    const bool certificate = Exists(tls.certificate);
    const bool key = Exists(tls.privateKey);
    const bool root = Exists(tls.root);
    if (!certificate && !key) {
        report.refusal = "the program folder " + folder + " holds no certificate: HTTPS needs "
                         "cert.pem (the certificate), key.pem (its key) and root.pem (the "
                         "certificate that signed it) there; scripts/run makes a set";
        report.brief = "no certificate";
        return report;
    }
    if (!certificate || !key) {
        report.refusal = std::string(certificate ? "key.pem (the certificate's key)"
                                                 : "cert.pem (the certificate)") +
                         " is missing from the program folder " + folder;
        report.brief = certificate ? "no key.pem" : "no cert.pem";
        return report;
    }
    const auto check = platform::web::CheckTlsFiles(tls);
    Refuse(report, check);
    if (!report.refusal.empty())
        return report;
    if (check.expired)
        report.warnings.push_back("the certificate cert.pem expired on " + Day(check.notAfter) +
                                  ": browsers warn of it or refuse it; make a new one");
    else if (check.notYetValid)
        report.warnings.push_back("the certificate cert.pem is valid only from " +
                                  Day(check.notBefore) + ": browsers warn of it or refuse it "
                                  "until then; check the machine's clock or make a new one");
    if (!root)
        report.warnings.push_back(
            "root.pem (the certificate that signed cert.pem) is missing from the program folder " +
            folder + ": HTTPS serves without it, and browsers that are to trust the server are "
            "given it from there");
    if (!report.warnings.empty())
        report.brief = check.expired ? "expired" : check.notYetValid ? "not yet valid" : "no root.pem";
    return report;
}
