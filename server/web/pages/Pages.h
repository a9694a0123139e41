#pragma once
// The pages of a session by kind: the sign-in's landing page and the menu open them here, so
// each kind has one page per session, found again when it is opened a second time.

#include "PageBase.h"

#include <memory>

class TUserSettings;

// A new page of `kind`; kinds whose page is not built yet get a page that says so.
std::unique_ptr<HalvikPage> CreatePage(TPageKind kind);

// The current session's first page of `kind` (in creation order), made the active page, or a
// new one when the session has none.
HalvikPage& OpenPage(TPageKind kind);

// The first page the user may see: audio, video, images, DVD/CD, TV, desktop, camera, else the
// user settings page.
TPageKind LandingPage(const TUserSettings& settings);
