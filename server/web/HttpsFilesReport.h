#pragma once
// The owner's words on the HTTPS files of the program folder: one line for each thing that
// keeps HTTPS off or that it serves with and wants mending, naming the file and the setting,
// never the TLS library's text.

#include "web/TlsCredentials.h"

#include <string>
#include <vector>

struct HttpsFilesReport {
    std::string refusal;               // why HTTPS cannot start; empty when it can
    std::string brief;                 // the refusal or first warning in a word or two
    std::vector<std::string> warnings; // what HTTPS serves with that the owner should mend
};

HttpsFilesReport ReportHttpsFiles(const platform::web::TlsFiles& tls);
