#pragma once
// Server.xml as the tests write it: the table's columns and the one row a test gives.

#include <string>

namespace testsupport {

inline std::string ServerXmlWithRow(const std::string& row) {
    return R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
           R"(<FIELD attrname="Title" fieldtype="string" WIDTH="75"/><FIELD attrname="ServerURL" fieldtype="string" WIDTH="400"/>)"
           R"(<FIELD attrname="Port" fieldtype="i4"/><FIELD attrname="SSLPort" fieldtype="i4"/><FIELD attrname="SessionTimeout" fieldtype="i4"/>)"
           R"(<FIELD attrname="LogOutFile" fieldtype="string" WIDTH="300"/><FIELD attrname="AccessDeniedFile" fieldtype="string" WIDTH="300"/>)"
           R"(<FIELD attrname="SessionTimeOutFile" fieldtype="string" WIDTH="300"/><FIELD attrname="MaxLogEntries" fieldtype="i4"/>)"
           R"(<FIELD attrname="LogActive" fieldtype="boolean"/>)"
           R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)" + row + "</ROWDATA></DATAPACKET>";
}

} // namespace testsupport
