// The backend in use, and the one handed over to the next application it makes.
#include "Backend.h"

#include "QApplication.h"

namespace platform {

namespace {

std::unique_ptr<Backend>& nextBackend() {
    static std::unique_ptr<Backend> next;
    return next;
}

Backend* current = nullptr;

}  // namespace

void setNextBackend(std::unique_ptr<Backend> backend) {
    nextBackend() = std::move(backend);
}

std::unique_ptr<Backend> takeNextBackend() {
    return std::move(nextBackend());
}

Backend* backend() {
    return current;
}

void setCurrentBackend(Backend* b) {
    current = b;
    // Backend is itself an EffectLog, so passing null here detaches both roles.
    setEffectLog(b);
}

void requestRedraw() {
    if (qApp) qApp->requestRedraw();
}

void forgetWidget(QWidget* widget) {
    if (qApp) qApp->forget(widget);
}

}  // namespace platform
