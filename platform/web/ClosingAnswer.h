#pragma once
// An answer written by us onto a connection the HTTP library is about to drop. The library
// takes an answer only before a request's body starts to arrive or after it has ended; a
// body that passes the size limit midway would otherwise end with the connection cut and no
// word of why.

#include "web/WebRequest.h"

struct MHD_Connection;

namespace platform::web {

// Writes `response` (a short page, no file) with "Connection: close" and the security headers
// onto the connection's socket, through its TLS session on HTTPS. Best effort: what the
// socket does not take at once is given up, since the connection closes right after and an
// I/O thread never waits on one client. The sending side is closed after it: the client sees
// the answer and then the end, while it may go on sending for a moment.
void WriteClosingAnswer(MHD_Connection& connection, bool https, const WebResponse& response);

} // namespace platform::web
