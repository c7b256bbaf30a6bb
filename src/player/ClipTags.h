// What a sound file says of itself, from the player's probe: the ID_CLIP_INFO_NAMEn and
// ID_CLIP_INFO_VALUEn lines, of which the title, the artist and the album are shown.
#ifndef OMBRIVANE_PLAYER_CLIPTAGS_H
#define OMBRIVANE_PLAYER_CLIPTAGS_H

#include <string>

struct ClipTags {
    // As the file has them (UTF-8 where the player wrote UTF-8); empty when it has none.
    std::string title;
    std::string artist;
    std::string album;
    bool empty() const { return title.empty() && artist.empty() && album.empty(); }
};

// The tags in a probe's whole output, names matched in any case; a value's control bytes are
// left for the caller to make visible.
ClipTags clipTagsFrom(const std::string& output);

#endif
