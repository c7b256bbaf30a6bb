// The toolkit's widget: an object on screen with visibility and event handlers.
#ifndef OMBRIVANE_PLATFORM_QWIDGET_H
#define OMBRIVANE_PLATFORM_QWIDGET_H

#include "QEvent.h"
#include "QObject.h"

typedef unsigned int WFlags;

class QWidget : public QObject {
    Q_OBJECT
  public:
    explicit QWidget(QWidget* parent = nullptr, const char* name = nullptr, WFlags f = 0);
    ~QWidget() override;

    virtual void show();
    virtual void hide();
    // Explicitly shown and not hidden; a widget starts visible unless hidden.
    bool isVisible() const { return visible; }

    // The phone's key-pad mode (2 while browsing, 4 while playing).
    void setMorphMode(int mode);

    // Delivers e to the matching handler: key presses to keyPressEvent.
    virtual bool event(QEvent* e);
    virtual void keyPressEvent(QKeyEvent* e);

    // The native window the widget is shown in (an X11 window id); 0 where it has none.
    unsigned long winId() const;
    // Whether the screen shows the player's frames in this window (ZKbMainWidget's
    // setPictureFrame), so that the player need not open a window of its own.
    bool showsFrames() const;

    // Asks the backend to redraw at the next turn of the event loop.
    void update();

  protected:
    // Framework widgets that open and close themselves (menus, dialogs) change their
    // visibility without recording a show or hide.
    void setVisibleQuietly(bool on) {
        visible = on;
        update();
    }

  private:
    bool visible = true;
};

#endif
