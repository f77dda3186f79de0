#include "guidewindow.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const char *const GuideWindow::pageUrl = "qrc:/guide/guide.html";

GuideWindow::GuideWindow(QWidget *parent) : QWidget(parent, Qt::Window), view(new QTextBrowser)
{
    setObjectName(QStringLiteral("guideWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Links inside the guide move within it; it names no outside address.
    view->setOpenExternalLinks(false);
    view->setSource(QUrl(QLatin1String(pageUrl)));
    resize(860, 680);
}
