// A rectangle in screen units.
#ifndef OMBRIVANE_PLATFORM_QRECT_H
#define OMBRIVANE_PLATFORM_QRECT_H

class QRect {
  public:
    QRect() = default;
    QRect(int x, int y, int width, int height) : x_(x), y_(y), w(width), h(height) {}
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return w; }
    int height() const { return h; }
    // Zero or negative in either direction counts as empty, so a default rectangle is empty, and
    // so is one of 10 by -1.
    bool isEmpty() const { return w <= 0 || h <= 0; }

  private:
    int x_ = 0;
    int y_ = 0;
    int w = 0;
    int h = 0;
};

#endif
