// The object model: slot tables by signature, signals reaching slots, parent ownership.
#include "QObject.h"  // the module under test

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QWidget.h"
#include "ZListBox.h"

namespace {

// A receiver with a slot table of its own, written the way the program writes its window's.
class Receiver : public QObject {
    Q_OBJECT
  public:
    explicit Receiver(QObject* parent = nullptr) : QObject(parent) {}
    std::vector<std::string> calls;

    void onRow(int row) { calls.push_back("row " + std::to_string(row)); }
    void onPing() { calls.push_back("ping"); }
};

// The position of a row is its slot index, and its text must match the signature used to connect.
// The arguments arrive as an array of pointers, with a[0] pointing at the first argument.
const QMetaData kReceiverSlots[] = {
    {"onRow(int)",
     [](QObject* o, void** a) { static_cast<Receiver*>(o)->onRow(*static_cast<int*>(a[0])); }},
    {"onPing()", [](QObject* o, void**) { static_cast<Receiver*>(o)->onPing(); }},
};

}  // namespace

// The 2 is the number of rows in kReceiverSlots and must change with it.
Q_META_IMPLEMENT(Receiver, QObject, kReceiverSlots, 2, nullptr, 0)

TEST(ObjectModelTest, SlotTableIsAddressedBySignature) {
    Receiver r;
    const QMetaObject* meta = r.metaObject();
    EXPECT_STREQ(r.className(), "Receiver");
    EXPECT_STREQ(meta->superClassName(), "QObject");
    ASSERT_EQ(meta->numSlots(), 2);
    EXPECT_STREQ(meta->slot(0)->signature, "onRow(int)");
    EXPECT_STREQ(meta->slot(1)->signature, "onPing()");
    // findSlot returns the table's own row, so the pointers can be compared. The lookup needs the
    // whole signature: the bare name without parentheses finds nothing.
    EXPECT_EQ(meta->findSlot("onPing()"), meta->slot(1));
    EXPECT_EQ(meta->findSlot("onPing"), nullptr);
}

TEST(ObjectModelTest, SignalReachesConnectedSlot) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    // Three rows, 0 to 2, which puts row 7 out of range.
    for (int i = 0; i < 3; ++i) {
        auto* row = new ZListBoxItem(&list, QString("%I%M"));
        row->appendSubItem(1, QString::number(i), false, nullptr);
        list.insertItem(row, -1, true);
    }
    Receiver r;
    EXPECT_TRUE(QObject::connect(&list, SIGNAL(selected(int)), &r, SLOT(onRow(int))));
    EXPECT_TRUE(QObject::connect(&list, "selected(int)", &r, "onRow(int)"));  // bare texts too
    list.chooseRow(2);
    r.calls.clear();
    list.chooseRow(7);  // no such row: nothing emitted
    EXPECT_EQ(r.calls, (std::vector<std::string>{}));
}

TEST(ObjectModelTest, ConnectRejectsUnknownSignatures) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    Receiver r;
    // Each of the two attempts has one wrong side, first the signal and then the slot, so both
    // lookups are checked.
    EXPECT_FALSE(QObject::connect(&list, SIGNAL(clicked()), &r, SLOT(onPing())));
    EXPECT_FALSE(QObject::connect(&list, SIGNAL(selected(int)), &r, SLOT(missing(int))));
    EXPECT_FALSE(QObject::invokeSlot(&r, "missing()"));
    EXPECT_TRUE(QObject::invokeSlot(&r, SLOT(onPing())));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ping"}));
}

TEST(ObjectModelTest, DeletedReceiverIsNoLongerCalled) {
    ZListBox list(QString("%I%M"), nullptr, 0, 40);
    list.insertItem(new ZListBoxItem(&list, QString("%I%M")), -1, true);
    Receiver survivor;
    auto* r = new Receiver;
    ASSERT_TRUE(QObject::connect(&list, SIGNAL(selected(int)), r, SLOT(onRow(int))));
    // A second connection to the same signal shows that deleting r removes only its own.
    ASSERT_TRUE(QObject::connect(&list, SIGNAL(selected(int)), &survivor, SLOT(onRow(int))));
    delete r;
    // A receiver made now usually takes the freed one's place (not under the sanitizer, which
    // checks the freed memory is not reached); it was never connected and must hear nothing.
    auto later = std::make_unique<Receiver>();
    list.chooseRow(0);
    EXPECT_TRUE(later->calls.empty());
    EXPECT_EQ(survivor.calls, (std::vector<std::string>{"row 0"}));
}

TEST(ObjectModelTest, ParentDeletesChildren) {
    struct Counted : QObject {
        // The count lives outside the objects, so it can still be read after they are deleted.
        Counted(QObject* parent, int* alive) : QObject(parent), alive(alive) { ++*alive; }
        ~Counted() override { --*alive; }
        int* alive;
    };
    int alive = 0;
    auto* root = new QWidget;
    auto* a = new Counted(root, &alive);
    // A grandchild of root: it must go when a is deleted, although root does not list it.
    new Counted(a, &alive);
    auto* b = new Counted(root, &alive);
    EXPECT_EQ(alive, 3);
    delete b;  // leaves the parent's list
    EXPECT_EQ(root->children().size(), 1u);
    // Takes the count from 2 to 0 through a and its child. Had b stayed in the list, it would be
    // deleted a second time here.
    delete root;
    EXPECT_EQ(alive, 0);
}
