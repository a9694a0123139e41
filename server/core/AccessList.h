#pragma once
// The access list IPMan.xml in the program folder: which client addresses may use the server.
// Rows "Allow" or "Block" an address; a part "0" of a row's address stands for any value.
// Without the file every address is admitted; a file that exists but cannot be read refuses
// every address (a damaged or half-written list must not open the server) and says so in the
// log once per change of the file.

#include <string>
#include <string_view>

// May `ClientIP` (dotted IPv4) use the server? Never throws. The file is read again only
// when it changed.
bool IsIPAllowed(std::string_view ClientIP);

// The `Index`-th field (from 1) of `Text` cut at `Delimiter`; "" when there are fewer fields.
std::string GetField(std::string_view Delimiter, std::string_view Text, int Index);
