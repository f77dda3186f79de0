#pragma once

#include <QWidget>

class QTextBrowser;

// The user guide shipped in the resources, in a window of its own beside the main window.
class GuideWindow : public QWidget
{
    Q_OBJECT

public:
    // The guide's first page; the pictures it shows sit next to it.
    static const char *const pageUrl;

    explicit GuideWindow(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return view; }

private:
    QTextBrowser *view;
};
