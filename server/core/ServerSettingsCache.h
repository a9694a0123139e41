#pragma once
// Server.xml without the public-IP lookup, as the web controller needs it for every refused
// request: read again only when the file changed, not once per request.

#include "ServerSettings.h"

#include <memory>

std::shared_ptr<const TServerSettings> CurrentServerSettings();
