#pragma once
// The video page: the video catalogue, filtered by the categories of VidCat.c1t, the user's
// video playlists, and the user's personal stream of type "Video".

#include "AudioVideoPageBase.h"

class TVideoForm : public AudioVideoPageBase {
public:
    TVideoForm();

    platform::web::TreeItem& IWTreeView1VideoItem0;
    platform::web::TreeItem& NowPlayingItem;
    platform::web::TreeItem& CategoryNode;

    // "All Video": the whole catalogue in the library grid.
    void VideoItem0Click();
    // A category item: the catalogue's rows of that category in the library grid.
    void SelectedCategoryClick(platform::web::TreeItem& item);
    // One item under "Category" for each line of VidCat.c1t; none without the file.
    void FillCategoryTree();

protected:
    void ArrangeRegions() override;
};
