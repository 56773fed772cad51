#include "TolvaneApplication.h"

#include "ErrorDisplay.h"

bool TolvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
}
