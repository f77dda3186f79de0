/*
 * Looks up icons and default settings under their resource paths and checks that they can be
 * opened and used. The icon tests cover both ends: a fixed list of names must load as 64 by 64
 * pictures with usable transparency, and each SVG in the source tree must have a PNG of the same
 * name in the resources. The last test opens the built-in settings and templates and looks for a
 * character typical of their format.
 */
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

// The program's resources live in the static core library; these checks make sure they are
// linked into a program that uses it and that the icon set is complete and drawable.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void actionIconLoads_data();
    void actionIconLoads();
    void everyIconSourceIsBuilt();
    void builtInDefaultsReachable_data();
    void builtInDefaultsReachable();
};

void TestResources::actionIconLoads_data()
{
    QTest::addColumn<QString>("path");
    const char *names[] = {"new_object",    "open_object",       "save_object",    "edit_object",
                           "print_object1", "pdf_object1",       "compare_object", "close1",
                           "add_measure",   "open_measure",      "edit_measure",   "save_measure",
                           "up_measure1",   "down_measure",      "start_measure1", "stop_measure",
                           "settings",      "export_measure_csv"};
    for (const char *name : names)
        QTest::newRow(name) << QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
}

void TestResources::actionIconLoads()
{
    QFETCH(QString, path);
    // Existence is checked first so that a missing resource is reported by its path and not as a
    // picture of the wrong size.
    QVERIFY2(QFile::exists(path), qPrintable(path));

    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(24, 24).isNull());

    const QImage image = QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(64, 64));
    // Tool bars may be light or dark: the corners must show the bar, and the picture must not be
    // empty or a solid block.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(63, 63)), 0);
    // Each comparison adds 0 or 1, and an alpha of 128 or less, as on a soft edge, does not count.
    // Of the 4096 pixels, integer division makes the limits 409 and 3686, so 410 to 3685 opaque
    // pixels pass.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    QVERIFY2(opaque > 64 * 64 / 10 && opaque < 64 * 64 * 9 / 10,
             qPrintable(QString::number(opaque)));
}

void TestResources::everyIconSourceIsBuilt()
{
    // Reads the source tree on disk, so the test needs the sources present at ORVIX_SOURCE_DIR
    // when it runs.
    const QDir sources(QStringLiteral(ORVIX_SOURCE_DIR "/src/resources/images/svg"));
    const QStringList svgs = sources.entryList({QStringLiteral("*.svg")}, QDir::Files);
    // An empty list, for instance after the folder was moved, would otherwise pass the loop
    // without checking anything.
    QVERIFY(!svgs.isEmpty());
    for (const QString &svg : svgs) {
        const QString png = QStringLiteral(":/images/") + QFileInfo(svg).completeBaseName() +
                            QStringLiteral(".png");
        QVERIFY2(QFile::exists(png), qPrintable(png));
    }
}

void TestResources::builtInDefaultsReachable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("marker");
    const QString dir = QStringLiteral(":/DefaultTransformerSettings/QTransformer/");
    // The marker also catches an empty file, which opens without an error but contains no "[".
    QTest::newRow("ini") << dir + "defaultSettings.ini" << QByteArray("[");
    QTest::newRow("title") << dir + "title.html" << QByteArray("<");
    QTest::newRow("page") << dir + "page.html" << QByteArray("<");
}

void TestResources::builtInDefaultsReachable()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, marker);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains(marker));
}

ORVIX_TEST_MAIN(TestResources)
#include "tst_resources.moc"
