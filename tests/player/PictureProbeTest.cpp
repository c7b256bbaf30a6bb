// What the program reads of the tools' answers about a file: which way up its picture is,
// whether a sound carries a cover, and its tags, from ffprobe's and the player's output.
#include "PictureProbe.h"

#include <gtest/gtest.h>

#include <string>

#include "ClipTags.h"

namespace {

TEST(PictureProbeTest, TurnsCoverAndTagsAreReadFromFfprobesAnswer) {
    struct Case {
        const char* output;
        int turns;
        bool cover;
        const char* title;
    };
    const Case cases[] = {
        {"", 0, false, ""},
        // The display matrix turns counter-clockwise: a quarter turn back is three forward.
        {"DISPOSITION:attached_pic=0\nrotation=90\n", 3, false, ""},
        {"rotation=-90\n", 1, false, ""},
        {"rotation=-90.000000\n", 1, false, ""},
        {"rotation=180\n", 2, false, ""},
        {"rotation=-270\n", 3, false, ""},
        // The older tag turns clockwise; where both are, the matrix counts.
        {"TAG:rotate=90\n", 1, false, ""},
        {"TAG:rotate=90\nrotation=90\n", 3, false, ""},
        {"rotation=80\n", 3, false, ""},  // the nearest quarter turn
        {"rotation=nan\n", 0, false, ""},
        {"rotation=1e300\n", 0, false, ""},
        {"xrotation=90\n", 0, false, ""},  // a key at a line's start only
        {"DISPOSITION:attached_pic=1\nTAG:title=Über Song\r\n", 0, true, "Über Song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        PictureFacts facts = pictureFactsFrom(c.output);
        EXPECT_EQ(facts.quarterTurns, c.turns);
        EXPECT_EQ(facts.attachedPicture, c.cover);
        EXPECT_EQ(facts.tags.title, c.title);
    }
}

TEST(PictureProbeTest, ThePlayersClipInfoGivesTitleArtistAndAlbum) {
    ClipTags tags = clipTagsFrom(
        "ID_CLIP_INFO_NAME0=Title\nID_CLIP_INFO_VALUE0=Über Song\n"
        "ID_CLIP_INFO_NAME1=encoder\nID_CLIP_INFO_VALUE1=Lavf\n"
        "ID_CLIP_INFO_NAME2=ARTIST\nID_CLIP_INFO_VALUE2=Señor X\n"
        "ID_CLIP_INFO_NAME3=album\nID_CLIP_INFO_VALUE3=\n"
        "ID_CLIP_INFO_NAMEx=album\nID_CLIP_INFO_VALUEx=Not one\n"
        "ID_CLIP_INFO_N=4\n");
    EXPECT_EQ(tags.title, "Über Song");
    EXPECT_EQ(tags.artist, "Señor X");
    EXPECT_EQ(tags.album, "");
    EXPECT_TRUE(clipTagsFrom("ID_LENGTH=3.00\n").empty());
}

TEST(PictureProbeTest, ANameReachesTheToolsAsAFileAndNothingElse) {
    EXPECT_NE(pictureProbeCommand(QString("/m/it's -x.mp4")).find("'file:/m/it'\\''s -x.mp4'"),
              std::string::npos);
    EXPECT_NE(coverCommand(QString("/m/a;b.mp3")).find("'file:/m/a;b.mp3'"), std::string::npos);
}

}  // namespace
