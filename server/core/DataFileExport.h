#pragma once

struct ProgramPaths;

// Writes every missing data file of the program folder from the program's templates
// (main.ini, Device.xml, Server.xml and the three catalogues; never the access list).
void ExportDataFiles(const ProgramPaths& paths);
