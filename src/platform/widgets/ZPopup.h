// The framework's modal dialogs: exec() runs a nested event loop until the dialog closes.
#ifndef OMBRIVANE_PLATFORM_ZPOPUP_H
#define OMBRIVANE_PLATFORM_ZPOPUP_H

#include <vector>

#include "QString.h"
#include "QStringList.h"
#include "QWidget.h"

class ZPopup : public QWidget {
    Q_OBJECT
  public:
    ZPopup(QWidget* parent, const char* name, bool modal, WFlags f);
    ~ZPopup() override;

    // Shows the dialog and returns its result once it closes (1 accepted, 0 not).
    virtual int exec();
    // Closes the dialog with result r.
    void done(int r);
    int result() const { return res; }
    bool isOpen() const { return open; }

    const QString& title() const { return caption; }
    const QString& text() const { return message; }
    // A scripted answer: for a choice dialog the index to choose, otherwise any value closes.
    virtual void answer(int value);
    // Scripted answers go to answer(); a close event ends the dialog without a choice and
    // without a result of its own.
    bool event(QEvent* e) override;

  protected:
    // A dialog with that title and message.
    ZPopup(QWidget* parent, const char* name, bool modal, WFlags f, const QString& title,
           const QString& text);

  private:
    QString caption;
    QString message;
    bool open = false;
    int res = 0;
};

class ZSingleSelectDlg : public ZPopup {
    Q_OBJECT
  public:
    ZSingleSelectDlg(const QString& title, const QString& text, QWidget* parent, const char* name,
                     bool modal, WFlags f, int number);

    // The choices, in list order.
    void addItemsList(const QStringList& items);
    const std::vector<QString>& items() const { return choices; }
    // The chosen index counted from 0, or -1 when the dialog was left without a choice.
    int getCheckedItemIndex() const { return checked; }
    int highlighted() const { return current; }

    int exec() override;
    void answer(int value) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::vector<QString> choices;
    int checked = -1;
    int current = 0;
};

class ZMessageDlg : public ZPopup {
    Q_OBJECT
  public:
    ZMessageDlg(const QString& title, const QString& text, int type, int number, QWidget* parent,
                const char* name, bool modal, WFlags f);
    int exec() override;
    void keyPressEvent(QKeyEvent* e) override;
};

#endif
