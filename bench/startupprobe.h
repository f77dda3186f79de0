#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdlib>

// Ends the process right after the first paint event has been handled: what follows the paint
// (the rest of that repaint, the flush) runs before the zero timer fires, and nothing of the
// shutdown is counted.
namespace StartupProbe {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen = false;
};

inline void exitAfterFirstPaint()
{
    static FirstPaint probe;
    QCoreApplication::instance()->installEventFilter(&probe);
}

} // namespace StartupProbe
