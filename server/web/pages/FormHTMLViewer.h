#pragma once
// The page that shows another page inside the site's frame: the menu on top, a URL window
// below. The Help, Home and About items open it on their addresses.

#include "PageBase.h"

namespace platform::web {
class Region;
class UrlWindow;
}

class TformHTMLViewer : public HalvikPage {
public:
    TformHTMLViewer();

    platform::web::Region& RegionViewer;
    platform::web::UrlWindow& IWURLWindow1;

    // Shows `address` when it is a page of this server's Files folder or the product's home
    // page; any other address is ignored.
    void SetAddress(const std::string& address);
    const std::string& Address() const;

protected:
    void ArrangeRegions() override;
};

// May the viewer show `address`?
bool IsViewerAddress(const std::string& address);
