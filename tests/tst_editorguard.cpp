#include "measurement/qmeasurement.h"
#include "modaldialog.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QDoubleSpinBox>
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
    void objectModifiedOnlyByAnEdit_data();
    void objectModifiedOnlyByAnEdit();
    void escapeOnReopenedEditorLeavesAtOnce_data();
    void escapeOnReopenedEditorLeavesAtOnce();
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

void TestEditorGuard::objectModifiedOnlyByAnEdit_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("edit");
    // "OK" is "Применить и закрыть".
    for (const char *editor : {"object", "measurement", "empty measurement"}) {
        for (const char *close : {"OK", "Apply, then OK", "Escape", "Cancel"}) {
            QTest::addRow("%s, %s", editor, close) << editor << close << false;
        }
        QTest::addRow("%s, edited, OK", editor) << editor << "OK" << true;
    }
}

// An object read from a file and an editor of it opened and closed without an edit, in any way,
// leave the object unmodified and ask nothing; an edit closed with OK marks it.
void TestEditorGuard::objectModifiedOnlyByAnEdit()
{
    QFETCH(QString, editor);
    QFETCH(QString, close);
    QFETCH(bool, edit);
    QTransformer object(false, nullptr, 0);
    QVERIFY(object.loadObjectFromXml(TestEnv::fixture(QStringLiteral("object.orx"))).isComplete());
    if (editor == QLatin1String("empty measurement")) {
        object.insertMeasure(object.count(), true);
        object.setUnmodified();
    }
    const int row = editor == QLatin1String("empty measurement") ? object.count() - 1 : 0;
    QVERIFY(!object.isModified());

    ScriptedPrompts user;
    ModalDialog::whenModal([&](QDialog *d) {
        if (edit) {
            QWidget *field = d->focusWidget();
            if (!field->isEnabled() || editor == QLatin1String("measurement")) {
                // A measured measurement keeps only its sweep setup editable.
                auto *amplitude = d->findChild<QDoubleSpinBox *>();
                QVERIFY(amplitude);
                amplitude->setValue(amplitude->value() == 1 ? 2 : 1);
            } else {
                QTest::keyClicks(field, QStringLiteral("x"));
            }
        }
        const auto button = [d](const char *source) {
            const QString text = QCoreApplication::translate("QTransformer", source);
            return ModalDialog::button(d, text);
        };
        if (close == QLatin1String("Escape")) {
            QTest::keyClick(d, Qt::Key_Escape);
        } else if (close == QLatin1String("Cancel")) {
            button("Cancel")->click();
        } else {
            if (close.startsWith(QLatin1String("Apply")))
                button("Apply")->click();
            button("OK")->click();
        }
    });
    if (editor == QLatin1String("object"))
        object.editObjectData();
    else
        object.editMeausre(QStringLiteral("m"), row);
    QCOMPARE(object.isModified(), edit);
    QCOMPARE(user.kinds(), QStringList());
}

void TestEditorGuard::escapeOnReopenedEditorLeavesAtOnce_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("measurement") << "measurement";
    QTest::newRow("settings") << "settings";
}

// An editor opened again draws its table of ranges again, and the old cells go only once its
// loop has run: by the time the user presses Esc they are gone, which is no change.
void TestEditorGuard::escapeOnReopenedEditorLeavesAtOnce()
{
    QFETCH(QString, editor);
    QMeasurement measure(false, QStringLiteral("T"), 0, false);
    QTransformerModuleSettings settings;
    const std::function<void()> open = [&] {
        if (editor == QLatin1String("measurement"))
            measure.edit(QString());
        else
            settings.exec();
    };
    ScriptedPrompts user;
    bool closed = false;
    for (int time = 0; time < 2; ++time) {
        ModalDialog::whenModal([&](QDialog *d) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::keyClick(d, Qt::Key_Escape);
            closed = !d->isVisible();
        });
        open();
        QVERIFY(closed);
    }
    QCOMPARE(user.kinds(), QStringList());
}

ORVIX_TEST_MAIN(TestEditorGuard)
#include "tst_editorguard.moc"
