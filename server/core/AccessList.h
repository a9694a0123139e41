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

// Is `IP` an address the check above can match: four decimal parts 0-255 written plainly (no
// blanks, signs or leading zeros), any of which may be "0" for any value? A row with anything
// else would never match an address, so a typo would silently fail to block.
bool IsAccessListAddress(std::string_view IP);

// The `Index`-th field (from 1) of `Text` cut at `Delimiter`; "" when there are fewer fields.
std::string GetField(std::string_view Delimiter, std::string_view Text, int Index);
