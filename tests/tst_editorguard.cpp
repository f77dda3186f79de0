/*
 * Drives three modal editors with synthetic clicks and keys while each runs its own event loop.
 * The opening call returns only once the dialog is closed, so the callback that types and closes
 * it is handed to ModalDialog::whenModal beforehand. What happened inside is judged afterwards
 * from the edited object, the prompts recorded by ScriptedPrompts or a captured flag.
 */
#include "measurement/qmeasurement.h"
#include "modaldialog.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <functional>

namespace {

// Searches nested children too, so a button inside a button box is found; null when no button is
// the default.
QPushButton *defaultButton(QDialog *dialog)
{
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *b : buttons)
        if (b->isDefault())
            return b;
    return nullptr;
}

} // namespace

// Every editor opens with the focus in a field, never on a button, so that typing at once goes
// into the field; OK is the default button and Cancel never is; Esc asks before it drops
// changes, and leaves at once when there are none.
class TestEditorGuard : public QObject
{
    Q_OBJECT

private slots:
    void typingGoesIntoTheFirstField();
    void escapeAsksOnlyWithChanges_data();
    void escapeAsksOnlyWithChanges();
};

void TestEditorGuard::typingGoesIntoTheFirstField()
{
    QTransformer object(false, nullptr, 0);
    ModalDialog::whenModal([](QDialog *d) {
        QVERIFY(!qobject_cast<QPushButton *>(d->focusWidget()));
        QTest::keyClicks(d->focusWidget(), QStringLiteral("T 7"));
        QVERIFY(defaultButton(d));
        defaultButton(d)->click();
    });
    object.editObjectData();
    QCOMPARE(object.getRecord().objectName, QStringLiteral("T 7"));

    QMeasurement measure(false, QStringLiteral("T"), 0, false);
    ModalDialog::whenModal([](QDialog *d) {
        QVERIFY(!qobject_cast<QPushButton *>(d->focusWidget()));
        // Ctrl+A selects whatever the field already holds, so "b" replaces it and the terminal
        // name compares equal to "b" alone.
        QTest::keyClick(d->focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->focusWidget(), QStringLiteral("b"));
        defaultButton(d)->click();
    });
    QCOMPARE(measure.edit(QString()), int(QDialog::Accepted));
    QCOMPARE(measure.getInputTerminalName(), QStringLiteral("b"));

    QTransformerModuleSettings settings;
    ModalDialog::whenModal([](QDialog *d) {
        // Here the first field is a table, so nothing is typed; rejecting the unchanged dialog
        // lets exec() return.
        QVERIFY(qobject_cast<QTableWidget *>(d->focusWidget()));
        d->reject();
    });
    settings.exec();
}

void TestEditorGuard::escapeAsksOnlyWithChanges_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("object") << "object";
    QTest::newRow("measurement") << "measurement";
    QTest::newRow("settings") << "settings";
}

void TestEditorGuard::escapeAsksOnlyWithChanges()
{
    QFETCH(QString, editor);
    QTransformer object(false, nullptr, 0);
    QMeasurement measure(false, QStringLiteral("T"), 0, false);
    QTransformerModuleSettings settings;
    const std::function<void()> open = [&] {
        if (editor == QLatin1String("object"))
            object.editObjectData();
        else if (editor == QLatin1String("measurement"))
            measure.edit(QString());
        else
            settings.exec();
    };
    // A change in any kind of field: the line edits of the first two, a range split in the
    // settings.
    const auto change = [&](QDialog *d) {
        // Row 0, column 5 must hold a push button: the cast gives null for any other widget.
        if (editor == QLatin1String("settings"))
            qobject_cast<QPushButton *>(d->findChild<QTableWidget *>()->cellWidget(0, 5))->click();
        else
            QTest::keyClicks(d->focusWidget(), QStringLiteral("x"));
    };

    ScriptedPrompts user;
    // First pass, nothing changed: a single Esc has to close the dialog without a prompt, or
    // open() would not return.
    ModalDialog::whenModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    open();
    QVERIFY(user.prompts.isEmpty());

    // Answers for the second pass, one for each Esc: No keeps the editor open with its change, Yes
    // lets it close.
    user.buttons << QMessageBox::No << QMessageBox::Yes;
    bool keptOpen = false;
    ModalDialog::whenModal([&](QDialog *d) {
        QVERIFY(defaultButton(d));
        QVERIFY(!defaultButton(d)->text().contains(QStringLiteral("Cancel")) &&
                !defaultButton(d)->text().contains(QStringLiteral("Отмена")));
        change(d);
        QTest::keyClick(d, Qt::Key_Escape);
        // Read between the two Esc presses, because after the second one the dialog is gone
        // whatever the first did.
        keptOpen = d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    open();
    QVERIFY(keptOpen);
    // The first pass left the list empty, so both questions belong to the second, one per Esc.
    QCOMPARE(user.kinds(), (QStringList{QStringLiteral("question"), QStringLiteral("question")}));
    QCOMPARE(user.prompts[0].defaultButton, QMessageBox::No);
}

ORVIX_TEST_MAIN(TestEditorGuard)
#include "tst_editorguard.moc"
