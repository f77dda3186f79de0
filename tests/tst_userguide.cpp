#include "analysis/curvecomparison.h"
#include "mainwindow/guidewindow.h"
#include "mainwindowharness.h"
#include "testenv.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

using namespace Harness;

namespace {

// Swaps the scheme of the page URL for the colon QFile expects, so qrc:/a/b.html would be read as
// :/a/b.html. A page that cannot be opened yields an empty string, which the callers' checks turn
// into a failure.
QString guideText()
{
    QFile file(QUrl(QLatin1String(GuideWindow::pageUrl)).toString(QUrl::RemoveScheme).prepend(':'));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pattern needs a capture group, since group 1 of each match is what gets collected, in
// document order and with repeats kept.
QStringList matches(const QString &text, const QString &pattern)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

} // namespace

class TestUserGuide : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installCatalog(); }
    void guideOpensFromHelpMenuWithF1();
    void everyPictureAndLinkOfTheGuideResolves();
    void guideListsEveryShortcutOfTheWindow();
    void guideNamesVerdictsAndNotesAsTheProgramShowsThem();
};

// The first entry of the Help menu, on F1, brings up one guide window showing the guide.
void TestUserGuide::guideOpensFromHelpMenuWithF1()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QMenu *help = menu(window, "&Help");
    QVERIFY(help);
    QAction *guide = help->actions().value(0);
    QVERIFY(guide);
    QCOMPARE(guide->text(), QStringLiteral("&Руководство"));
    QCOMPARE(guide->shortcut(), QKeySequence(Qt::Key_F1));

    // Triggered twice to show that the second time reuses the window; a second one would make the
    // count below 2.
    guide->trigger();
    guide->trigger();
    const QList<GuideWindow *> windows = window.findChildren<GuideWindow *>();
    QCOMPARE(windows.size(), 1);
    GuideWindow *shown = windows.first();
    QVERIFY(shown->isVisible());
    QVERIFY(shown->isWindow());
    QCOMPARE(shown->windowTitle(), QStringLiteral("Руководство пользователя Орвикс"));
    QVERIFY(shown->browser()->toPlainText().contains(QStringLiteral("Схемы испытаний")));
    QVERIFY(!shown->grab().isNull());
}

// Every picture the guide shows is in the resources and decodes (which also needs the SVG image
// plug-in at run time), and every link inside it has its anchor.
void TestUserGuide::everyPictureAndLinkOfTheGuideResolves()
{
    const QString html = guideText();
    QVERIFY(!html.isEmpty());
    const QStringList images = matches(html, QStringLiteral("<img[^>]*\\bsrc=\"([^\"]+)\""));
    // An exact count, because a pattern that stopped matching would leave the loop below with
    // nothing to check.
    QCOMPARE(images.size(), 4);
    const QUrl page(QLatin1String(GuideWindow::pageUrl));
    for (const QString &image : images) {
        const QString path = QLatin1Char(':') + page.resolved(QUrl(image)).path();
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    const QStringList anchors = matches(html, QStringLiteral("<a name=\"([^\"]+)\""));
    const QStringList links = matches(html, QStringLiteral("<a href=\"#([^\"]+)\""));
    QVERIFY(!links.isEmpty());
    for (const QString &link : links)
        QVERIFY2(anchors.contains(link), qPrintable(link));
    QVERIFY(!html.contains(QStringLiteral("href=\"http")));
}

// The guide's table of keys names the key of every command of the window that has one.
void TestUserGuide::guideListsEveryShortcutOfTheWindow()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QStringList listed =
        matches(guideText(), QStringLiteral("<tr><td>([^<]+)</td><td>[^<]+</td></tr>"));
    int withKey = 0;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        ++withKey;
        // The portable form does not depend on platform or language, so the guide has to write
        // keys the way Qt does there, as in Ctrl+S.
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        QVERIFY2(listed.contains(key), qPrintable(action->text() + QStringLiteral(": ") + key));
    }
    // Without a single shortcut the loop would pass without having compared anything.
    QVERIFY(withKey > 0);
}

// The guide's table of verdicts and the notes it quotes use the words the comparison shows, so a
// renamed verdict or note cannot leave the guide describing another one.
void TestUserGuide::guideNamesVerdictsAndNotesAsTheProgramShowsThem()
{
    const QString guide = guideText();
    using Verdict = CurveComparison::Verdict;
    for (const Verdict v : {Verdict::Normal, Verdict::Slight, Verdict::Obvious, Verdict::Severe}) {
        const QString shown = CurveComparison::verdictText(v);
        QVERIFY2(guide.contains(shown, Qt::CaseInsensitive), qPrintable(shown));
    }
    for (const char *note :
         {"measured the other way round", "%1 (for information: the middle limb)"}) {
        QString shown = QCoreApplication::translate("ObjectComparisonTable", note);
        shown = shown.remove(QStringLiteral("%1 (")).remove(QLatin1Char(')'));
        QVERIFY2(guide.contains(QStringLiteral("«%1»").arg(shown)), qPrintable(shown));
    }
}

ORVIX_TEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
