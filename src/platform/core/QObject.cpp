// Parent/child ownership, the slot table and signal/slot connections of QObject.
#include "QObject.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Keeps the object tree, looks up slots and signals by signature text, and delivers signals
// through one process-wide list of connections. connect() checks both signatures against the
// meta-objects and stores the slot's table entry, so slot tables must outlive the connections.
// activateSignal() picks the matching entries of the list and calls their slots. Destroying an
// object removes its children, its place in the parent and its connections, which keeps dead
// pointers out of both lists.
struct Connection {
    const QObject* sender;
    std::string signal;
    QObject* receiver;
    const QMetaData* slot;
};

// Every connection of the process; there are a handful, so a flat list serves.
std::vector<Connection>& connections() {
    static std::vector<Connection> list;
    return list;
}

// Drops the SIGNAL()/SLOT() marker digit and blanks: "1slotQuit ()" -> "slotQuit()".
std::string normalise(const char* signature) {
    std::string out;
    if (!signature) return out;
    if (*signature == '1' || *signature == '2') ++signature;
    for (const char* p = signature; *p; ++p)
        if (*p != ' ') out += *p;
    return out;
}

}  // namespace

QMetaObject::QMetaObject(const char* className, const QMetaObject* superClass,
                         const QMetaData* slotList, int slotCount,
                         const char* const* signalSignatures, int signalCount)
    : name(className),
      super(superClass),
      slotTable(slotList),
      slotCount(slotCount),
      signalTable(signalSignatures),
      signalCount(signalCount) {}

const char* QMetaObject::superClassName() const {
    return super ? super->className() : nullptr;
}

const QMetaData* QMetaObject::slot(int index) const {
    return index >= 0 && index < slotCount ? &slotTable[index] : nullptr;
}

const QMetaData* QMetaObject::findSlot(const char* signature) const {
    // The search runs from the derived class to its bases, so a slot declared again in a derived
    // class hides the base's entry with the same signature.
    for (const QMetaObject* m = this; m; m = m->super)
        for (int i = 0; i < m->slotCount; ++i)
            if (std::strcmp(m->slotTable[i].signature, signature) == 0) return &m->slotTable[i];
    return nullptr;
}

bool QMetaObject::hasSignal(const char* signature) const {
    for (const QMetaObject* m = this; m; m = m->super)
        for (int i = 0; i < m->signalCount; ++i)
            if (std::strcmp(m->signalTable[i], signature) == 0) return true;
    return false;
}

QObject::QObject(QObject* parent, const char* name) : parentObject(parent), objectName(name) {
    if (parent) parent->childList.push_back(this);
}

// Each child's destructor erases it from this childList, which is what lets the loop below end.
QObject::~QObject() {
    // Children go first, while this object is still whole.
    while (!childList.empty()) delete childList.back();
    if (parentObject) {
        auto& siblings = parentObject->childList;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Entries are dropped whether this object sends or receives, since either pointer would
    // dangle.
    auto& list = connections();
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [this](const Connection& c) { return c.sender == this || c.receiver == this; }),
               list.end());
}

const QMetaObject* QObject::staticMetaObject() {
    static const QMetaObject meta("QObject", nullptr, nullptr, 0, nullptr, 0);
    return &meta;
}

const QMetaObject* QObject::metaObject() const {
    return staticMetaObject();
}
const char* QObject::className() const {
    return "QObject";
}
void QObject::initMetaObject() {
    (void)metaObject();
}

bool QObject::connect(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* member) {
    if (!sender || !receiver) return false;
    std::string sig = normalise(signal);
    if (!sender->metaObject()->hasSignal(sig.c_str())) return false;
    // The receiver's meta-object must be set up before its slots are searched. The const is cast
    // away because delivering a signal calls slots on a mutable object.
    const_cast<QObject*>(receiver)->initMetaObject();
    const QMetaData* slot = receiver->metaObject()->findSlot(normalise(member).c_str());
    if (!slot) return false;
    // Nothing looks for an equal entry, so connecting the same pair twice calls the slot twice per
    // signal.
    connections().push_back({sender, sig, const_cast<QObject*>(receiver), slot});
    return true;
}

// Calls the slot directly, without a connection; args reach it unchanged, so they must match the
// parameters its table entry expects.
bool QObject::invokeSlot(QObject* receiver, const char* member, void** args) {
    if (!receiver) return false;
    const QMetaData* slot = receiver->metaObject()->findSlot(normalise(member).c_str());
    if (!slot) return false;
    slot->invoke(receiver, args);
    return true;
}

void QObject::activateSignal(const char* signal, void** args) {
    // Copy first: a slot may connect or delete while the signal is delivered.
    std::vector<Connection> targets;
    // The name is compared as it stands, while connect() stored it normalised: pass
    // "selected(int)", without marker digit or blanks.
    for (const Connection& c : connections())
        if (c.sender == this && c.signal == signal) targets.push_back(c);
    for (const Connection& c : targets) {
        auto& live = connections();
        // An earlier slot may have deleted this sender or a receiver, which took their entries off
        // the live list. From here on only the copies are used, not members of this object, and
        // connections made during delivery wait for the next signal.
        bool stillThere = std::any_of(live.begin(), live.end(), [&](const Connection& l) {
            return l.sender == c.sender && l.receiver == c.receiver && l.slot == c.slot;
        });
        if (stillThere) c.slot->invoke(c.receiver, args);
    }
}
