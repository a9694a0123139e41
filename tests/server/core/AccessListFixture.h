#pragma once
// Shared by the tests of the web access check and of the stream access list: IPMan.xml files
// and a program folder whose application log the tests read back.

#include "AppLog.h"
#include "CoreTestSupport.h"
#include "data/Dataset.h"
#include "files/AtomicFile.h"

#include <string>
#include <utility>
#include <vector>

namespace coretest {

using AccessRows = std::vector<std::pair<std::string, std::string>>; // IP, Access

// IPMan.xml as the administration page writes it, with the given rows.
inline std::string AccessListXml(const AccessRows& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
        R"(</FIELDS><PARAMS AUTOINCVALUE="100"/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& [ip, access] : rows)
        xml += "<ROW ID=\"" + std::to_string(id++) + "\" IP=\"" + ip + "\" Access=\"" + access + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

// A program folder with the application log installed.
class AccessListFolderTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        log_ = std::make_shared<AppLog>(Folder() / "Applog.xml", true, 0);
        InstallAppLog(log_);
    }
    void TearDown() override {
        InstallAppLog(nullptr);
        log_.reset();
        ProgramFolderTest::TearDown();
    }
    // Saved as the administration page saves it: atomically.
    void SaveList(const std::string& bytes) {
        platform::files::WriteFileAtomic(Folder() / "IPMan.xml", bytes);
    }
    // "MType: Message" of every log row.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        log_->Flush();
        if (!std::filesystem::exists(Folder() / "Applog.xml"))
            return lines;
        platform::data::Dataset log;
        log.LoadFromFile(Folder() / "Applog.xml");
        for (log.First(); !log.Eof(); log.Next())
            lines.push_back(log.FieldByName("MType").AsString() + ": " + log.FieldByName("Message").AsString());
        return lines;
    }

private:
    std::shared_ptr<AppLog> log_;
};

} // namespace coretest
