// The soft key bar: its two labels, the left key's menu and the right key's slot.
#include "ZSoftKey.h"

#include "EffectLog.h"
#include "ZOptionsMenu.h"

// Keeps what each of the two keys shows and does in one entry of keys, which the setters fill and
// press() later acts on. Key numbers other than LEFT and RIGHT are turned away before the array is
// indexed.
Q_META_IMPLEMENT_PLAIN(ZSoftKey, QWidget)

ZSoftKey::ZSoftKey(const char*, QWidget* parent, QObject*) : QWidget(parent, nullptr, 0) {}

void ZSoftKey::setText(int key, const QString& text, int) {
    if (key != LEFT && key != RIGHT) return;
    keys[key].text = text;
    if (platform::recording())
        platform::note("soft-key " + std::to_string(key) + " text \"" + text.utf8() + "\"");
    update();
}

QString ZSoftKey::text(int key) const {
    return key == LEFT || key == RIGHT ? keys[key].text : QString();
}

void ZSoftKey::setOptMenu(int key, ZOptionsMenu* menu) {
    if (key != LEFT && key != RIGHT) return;
    keys[key].menu = menu;
    if (platform::recording()) platform::note("soft-key " + std::to_string(key) + " menu");
}

void ZSoftKey::setClickedSlot(int key, QObject* receiver, const char* slot) {
    if (key != LEFT && key != RIGHT) return;
    // Only the pointer is kept, so the receiver must still exist at any later press.
    keys[key].receiver = receiver;
    keys[key].slot = slot ? slot : "";
    // The leading 1 or 2 that SLOT() or SIGNAL() adds is dropped from the note only; the stored
    // slot keeps it.
    if (platform::recording())
        platform::note("soft-key " + std::to_string(key) + " slot " +
                       (slot && (*slot == '1' || *slot == '2') ? slot + 1 : keys[key].slot));
}

bool ZSoftKey::press(int key) {
    if (key != LEFT && key != RIGHT) return false;
    Key& k = keys[key];
    // A menu takes precedence: with both set, the slot is not called.
    if (k.menu) {
        k.menu->popup();
        return true;
    }
    if (k.receiver) return QObject::invokeSlot(k.receiver, k.slot.c_str());
    return false;
}
