// The toolkit's object model: parent/child ownership, a small meta-object with slots
// addressed by their signature text, and signal/slot connections.
//
// There is no code generator: a class with slots writes its slot table by hand (a
// QMetaData array and a static QMetaObject) and declares Q_OBJECT.
#ifndef OMBRIVANE_PLATFORM_QOBJECT_H
#define OMBRIVANE_PLATFORM_QOBJECT_H

#include <vector>

class QObject;

// One slot: its normalised signature ("slotSelected(int)") and how to call it.
// args[i] points at the i-th argument of the signal that reaches it.
struct QMetaData {
    const char* signature;
    void (*invoke)(QObject* receiver, void** args);
};

class QMetaObject {
  public:
    QMetaObject(const char* className, const QMetaObject* superClass, const QMetaData* slotList,
                int slotCount, const char* const* signalSignatures, int signalCount);

    const char* className() const { return name; }
    const char* superClassName() const;
    const QMetaObject* superClass() const { return super; }
    // Slots of this class alone, in table order.
    int numSlots() const { return slotCount; }
    const QMetaData* slot(int index) const;
    // The slot with this signature here or in a base class, or null.
    const QMetaData* findSlot(const char* signature) const;
    // True when this class or a base declares the signal.
    bool hasSignal(const char* signature) const;

  private:
    const char* name;
    const QMetaObject* super;
    const QMetaData* slotTable;
    int slotCount;
    const char* const* signalTable;
    int signalCount;
};

// Declares the meta-object accessor, className and the meta-object initialiser.
#define Q_OBJECT                                    \
  public:                                           \
    const QMetaObject* metaObject() const override; \
    const char* className() const override;         \
    void initMetaObject() override;                 \
    static const QMetaObject* staticMetaObject();   \
                                                    \
  private:

#define slots
#define signals protected
#define emit
// A slot or signal named as connect() takes it; the leading digit tells which it is.
#define SLOT(a) "1" #a
#define SIGNAL(a) "2" #a

// Defines the Q_OBJECT functions of a class with the given slot table and signals.
#define Q_META_IMPLEMENT(Class, Super, slotTable, slotCount, signalTable, signalCount)         \
    const QMetaObject* Class::staticMetaObject() {                                             \
        static const QMetaObject meta(#Class, Super::staticMetaObject(), slotTable, slotCount, \
                                      signalTable, signalCount);                               \
        return &meta;                                                                          \
    }                                                                                          \
    const QMetaObject* Class::metaObject() const {                                             \
        return staticMetaObject();                                                             \
    }                                                                                          \
    const char* Class::className() const {                                                     \
        return #Class;                                                                         \
    }                                                                                          \
    void Class::initMetaObject() {                                                             \
        (void)staticMetaObject();                                                              \
    }

// The same for a class that adds no slots and no signals.
#define Q_META_IMPLEMENT_PLAIN(Class, Super) Q_META_IMPLEMENT(Class, Super, nullptr, 0, nullptr, 0)

class QObject {
  public:
    // The object becomes a child of parent, which deletes it when it is deleted itself.
    explicit QObject(QObject* parent = nullptr, const char* name = nullptr);
    virtual ~QObject();
    QObject(const QObject&) = delete;
    QObject& operator=(const QObject&) = delete;

    virtual const QMetaObject* metaObject() const;
    virtual const char* className() const;
    // Makes sure the meta-object exists; called before the first connection.
    virtual void initMetaObject();
    static const QMetaObject* staticMetaObject();

    QObject* parent() const { return parentObject; }
    const char* name() const { return objectName; }
    const std::vector<QObject*>& children() const { return childList; }

    // Binds sender's signal to receiver's slot; both may be given bare ("selected(int)")
    // or as SIGNAL()/SLOT() texts. False when either signature is unknown.
    static bool connect(const QObject* sender, const char* signal, const QObject* receiver,
                        const char* member);
    // Calls receiver's slot by signature with the given arguments; false when it has none.
    static bool invokeSlot(QObject* receiver, const char* member, void** args = nullptr);

  protected:
    // Calls every slot connected to this object's signal, in the order of connection.
    void activateSignal(const char* signal, void** args = nullptr);

  private:
    QObject* parentObject;
    const char* objectName;
    std::vector<QObject*> childList;
};

#endif
