// The list box: rows kept exactly, the current row, paging and rows taken aside.
#include "ZListBox.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QPixmap.h"
#include "QString.h"

namespace {

ZListBoxItem* makeRow(ZListBox& list, const QPixmap& icon, const QString& text) {
    auto* row = new ZListBoxItem(&list, QString("%I%M"));
    row->setPixmap(0, icon, true, false);
    row->appendSubItem(1, text, false, nullptr);
    return row;
}

// Two texts are the same when they hold the same code units and are both null or both not.
void expectSame(const QString& got, const QString& want) {
    EXPECT_EQ(got.isNull(), want.isNull());
    ASSERT_EQ(got.length(), want.length());
    EXPECT_EQ(std::u16string(got.unicode(), static_cast<size_t>(got.length())),
              std::u16string(want.unicode(), static_cast<size_t>(want.length())));
}

// Whatever a row's text holds, the list gives back exactly that text, through item() as
// through the drawing call, and so does every icon.
TEST(ZListBoxTest, RowsGiveBackTheirTextAndIcon) {
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC41};  // halves without their partners
    const char16_t pair[] = {0xD83C, 0xDFB5, u'!'};        // one character beyond U+FFFF
    // Each side of every change in the length of a character's UTF-8 form.
    const char16_t edges[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF};
    const QString texts[] = {
        QString("Rock"),
        QString(),
        QString(""),
        QString::fromUtf8("Caf\xC3\xA9 \xE4\xB8\xAD"),
        QString::fromUtf16(pair, 3),
        QString::fromUtf16(edges, std::size(edges)),
        QString::fromUtf8("bad\xFF\xFE.mp3"),  // bytes that do not decode
        QString::fromUtf16(lone, 4),
        QString::fromLatin1("\xE9t\xE9"),
        QString(std::string(70000, 'x').c_str()),  // longer than a block of text
        QString(std::string(127, 'y').c_str()),    // the lengths where the length's own
        QString(std::string(128, 'z').c_str()),    // encoding grows by a byte
        QString(".."),
    };
    const QPixmap icons[] = {QPixmap(QString("fm_folder_small.bmp"), IconId::Folder), QPixmap(),
                             QPixmap(QString(""), IconId::None),
                             QPixmap(QString("gen_back_to_arrw_small.bmp"), IconId::Back)};
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    const int n = static_cast<int>(std::size(texts));
    for (int i = 0; i < n; ++i) list.insertItem(makeRow(list, icons[i % 4], texts[i]), -1, true);
    ASSERT_EQ(list.count(), n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        expectSame(list.text(i), texts[i]);
        expectSame(list.item(i)->getSubItemText(1, 0, false), texts[i]);
        EXPECT_TRUE(list.item(i)->getSubItemText(0, 0, false).isNull());
        const QPixmap& icon = list.item(i)->pixmap();
        expectSame(icon.iconName(), icons[i % 4].iconName());
        EXPECT_EQ(icon.id(), icons[i % 4].id());
        EXPECT_EQ(&list.pixmap(i), &icon);
    }
    EXPECT_EQ(list.item(n), nullptr);
    EXPECT_EQ(list.item(-1), nullptr);
    EXPECT_TRUE(list.text(n).isNull());
}

// An object from item() keeps standing for its row while rows are added above it, changes
// the row when written to, and is the same object when asked for again.
TEST(ZListBoxTest, ObjectsOfRowsFollowTheirRows) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    const QPixmap folder(QString("fm_folder_small.bmp"), IconId::Folder),
        file(QString("file.bmp"), IconId::File);
    for (const char* name : {"a", "b", "c"}) list.insertItem(makeRow(list, folder, name), -1, true);
    ZListBoxItem* b = list.item(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(list.item(1), b);
    list.insertItem(makeRow(list, file, QString("top")), 0, true);
    list.insertItem(makeRow(list, file, QString("mid")), 2, true);
    list.insertItem(makeRow(list, file, QString("end")), 99, true);

    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(list.pixmap(i).iconName().utf8() + " " + list.text(i).utf8());
    EXPECT_EQ(rows, (std::vector<std::string>{"file.bmp top", "fm_folder_small.bmp a",
                                              "file.bmp mid", "fm_folder_small.bmp b",
                                              "fm_folder_small.bmp c", "file.bmp end"}));
    EXPECT_EQ(b->getSubItemText(1, 0, false).utf8(), "b");
    EXPECT_EQ(list.item(3), b);

    b->appendSubItem(1, QString("B2"), false, nullptr);
    b->setPixmap(0, file, true, false);
    EXPECT_EQ(list.text(3).utf8(), "B2");
    EXPECT_EQ(list.pixmap(3).iconName().utf8(), "file.bmp");
    EXPECT_EQ(list.text(4).utf8(), "c");  // the row below is untouched

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.item(0), nullptr);
    list.insertItem(makeRow(list, folder, QString("again")), -1, true);
    EXPECT_EQ(list.item(0)->getSubItemText(1, 0, false).utf8(), "again");
}

// Many rows in several blocks of text, inserted and cleared twice: every row is where it was
// put, whatever block its text landed in.
TEST(ZListBoxTest, ManyRowsAcrossBlocks) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    const QPixmap icon(QString("i.bmp"), IconId::File);
    for (int round = 0; round < 2; ++round) {
        list.clear();
        const int n = 30000;
        for (int i = 0; i < n; ++i)
            list.insertItem(makeRow(list, icon, QString::number(i) + QString(" track.mp3")), -1,
                            true);
        ASSERT_EQ(list.count(), n);
        int wrong = 0;
        for (int i = 0; i < n; ++i)
            wrong += list.text(i).utf8() != std::to_string(i) + " track.mp3";
        EXPECT_EQ(wrong, 0);
    }
}

// Rows whose texts stand for shared bytes point into those bytes rather than copying them:
// they read back the same after every other holder of the block has let go, and texts of
// more blocks than a row can name are copied instead.
TEST(ZListBoxTest, RowsOfSharedBytesOutliveTheirOtherHolders) {
    const std::vector<std::string> names = {"Rock", "Caf\xC3\xA9 del Mar", "bad\xFF.mp3",
                                            "\xE9t\xE9", std::string(300, 'n')};
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    const QPixmap icon(QString("i.bmp"), IconId::File);
    std::vector<QString> want;
    const int blocks = 40;  // beyond what a row can name
    for (int b = 0; b < blocks; ++b) {
        TextBytes block;
        std::vector<size_t> at;
        for (const std::string& n : names) {
            at.push_back(block.size());
            block.append(n.data(), n.size());
        }
        const auto encoding = b % 2 ? TextBytes::Encoding::Latin1 : TextBytes::Encoding::Utf8;
        for (size_t i = 0; i < names.size(); ++i) {
            QString t = block.text(at[i], names[i].size(), encoding);
            want.push_back(encoding == TextBytes::Encoding::Latin1
                               ? QString::fromLatin1(names[i].c_str())
                               : QString::fromUtf8(names[i].c_str()));
            list.insertItem(makeRow(list, icon, t), i == 0 ? 0 : -1, true);
        }
        // The first row of each block went to the top: move its expected text there too.
        want.insert(want.begin(), want[want.size() - names.size()]);
        want.erase(want.end() - static_cast<long>(names.size()));
    }
    ASSERT_EQ(list.count(), static_cast<int>(want.size()));
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        expectSame(list.text(i), want[static_cast<size_t>(i)]);
    }
}

// Rows added together are the rows added one by one: the same texts, shared bytes or the
// list's own, each with the icon given, after the rows already there; none for no text.
TEST(ZListBoxTest, RowsAddedTogetherAreRowsAddedOneByOne) {
    TextBytes block;
    const std::string names[] = {"Rock", "Caf\xC3\xA9", "bad\xFF.mp3", std::string(300, 'n')};
    std::vector<QString> texts;
    for (const std::string& n : names) {
        const size_t at = block.size();
        block.append(n.data(), n.size());
        texts.push_back(block.text(at, n.size(), TextBytes::Encoding::Utf8));
    }
    texts.push_back(QString::fromUtf8("own \xE4\xB8\xAD"));
    texts.push_back(QString());
    const QPixmap back(QString("gen_back_to_arrw_small.bmp"), IconId::Back),
        file(QString("file.bmp"), IconId::File);
    ZListBox oneByOne(QString("%I%M"), nullptr, 0, 40), together(QString("%I%M"), nullptr, 0, 40),
        placed(QString("%I%M"), nullptr, 0, 40);
    for (ZListBox* list : {&oneByOne, &together, &placed})
        list->insertItem(makeRow(*list, back, QString("..")), -1, true);
    for (const QString& t : texts) oneByOne.insertItem(makeRow(oneByOne, file, t), -1, true);
    together.appendRows(file, texts.data(), texts.size());
    together.appendRows(back, texts.data(), 0);
    // The texts of the block as places in it, then the others as texts.
    std::vector<TextBytes::Piece> places;
    for (size_t i = 0; i < std::size(names); ++i) {
        const void* of = nullptr;
        places.emplace_back();
        ASSERT_TRUE(TextBytes::pieceOf(texts[i], &of, &places.back()));
    }
    placed.appendRows(file, block, places.data(), places.size());
    placed.appendRows(file, texts.data() + places.size(), texts.size() - places.size());
    for (const ZListBox* list : {&together, &placed}) {
        ASSERT_EQ(list->count(), oneByOne.count());
        for (int i = 0; i < list->count(); ++i) {
            SCOPED_TRACE(i);
            expectSame(list->text(i), oneByOne.text(i));
            EXPECT_EQ(list->pixmap(i).id(), oneByOne.pixmap(i).id());
            expectSame(list->pixmap(i).iconName(), oneByOne.pixmap(i).iconName());
        }
    }
}

// Rows taken out whole come back as they were, with the current and the first row on show,
// while the list in between holds others.
TEST(ZListBoxTest, RowsTakenOutComeBackWhole) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    list.setVisibleRows(5);
    const QPixmap folder(QString("fm_folder_small.bmp"), IconId::Folder),
        file(QString("file.bmp"), IconId::File);
    for (int i = 0; i < 40; ++i)
        list.insertItem(makeRow(list, i < 10 ? folder : file, QString::number(i)), -1, true);
    list.setCurrentItem(17);
    list.scrollBy(-2);
    const int current = list.currentItem(), top = list.topItem();
    ZListBoxItem* view = list.item(3);
    ASSERT_NE(view, nullptr);

    std::unique_ptr<ZListBox::Rows> kept = list.takeRows();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.item(3), nullptr);
    list.insertItem(makeRow(list, file, QString("other")), -1, true);
    list.setCurrentItem(0);
    EXPECT_EQ(list.text(0).utf8(), "other");

    list.putRows(std::move(kept));
    ASSERT_EQ(list.count(), 40);
    EXPECT_EQ(list.currentItem(), current);
    EXPECT_EQ(list.topItem(), top);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.text(i).utf8(), std::to_string(i));
        EXPECT_EQ(list.pixmap(i).iconName().utf8(), i < 10 ? "fm_folder_small.bmp" : "file.bmp");
    }
    EXPECT_EQ(list.item(3)->getSubItemText(1, 0, false).utf8(), "3");
}

}  // namespace
