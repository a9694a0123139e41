#pragma once
// The address under which the internet reaches this server, asked of a public page that
// reports the caller's address. main.ini's [IPLOOKUP] section says which page and remembers
// the last address, the time and the outcome of every lookup:
//   HOST         page to fetch; missing: the built-in page; empty: no request
//   Parse        marker after which the page gives the address ("Current IP Address:")
//   IP           the last address found
//   LastChecked  time of the last lookup
//   Last Error   "None", "Unable to connect to <HOST>" or "Unable to lookup IP"
//
// The environment variable HALVIK_IPLOOKUP_DEFAULT, when set, replaces the built-in page
// (an empty value means no request), so test runs never leave the machine.

#include <string>
#include <string_view>

// The address found now, else the one stored by an earlier lookup, else "". Throws
// std::runtime_error when main.ini cannot be written.
std::string LookupPublicIP();

// The run of digits and dots after the first `marker` in `page` (leading blanks and control
// characters skipped); "" when the marker is missing.
std::string ParsePublicIP(std::string_view page, std::string_view marker);
