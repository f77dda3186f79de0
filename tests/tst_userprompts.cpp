/*
 * Tests the scripted replacement for message boxes and file choosers. Constructing a
 * ScriptedPrompts makes it the object UserPrompts::current() returns, and destroying it brings
 * back the one before, so code that asks through current() can run under a script unchanged.
 * Answers are queued in advance, and the prompts are recorded for later comparison.
 */
#include "common/userprompts.h"
#include "scriptedprompts.h"
#include "testenv.h"

#include <QApplication>
#include <QtTest>

class TestUserPrompts : public QObject
{
    Q_OBJECT

private slots:
    void fakeIsCurrentOnlyWhileItLives();
    void fakeRecordsPromptsAndAnswersFromScript();
};

void TestUserPrompts::fakeIsCurrentOnlyWhileItLives()
{
    // Taken before a fake exists, to compare against at the end; the dynamic_cast shows it is the
    // Qt implementation.
    UserPrompts *defaults = &UserPrompts::current();
    QVERIFY(dynamic_cast<QtUserPrompts *>(defaults));
    {
        ScriptedPrompts outer;
        QCOMPARE(&UserPrompts::current(), static_cast<UserPrompts *>(&outer));
        {
            // Nested fakes behave as a stack: the end of this scope must bring back outer, not the
            // default.
            ScriptedPrompts inner;
            QCOMPARE(&UserPrompts::current(), static_cast<UserPrompts *>(&inner));
        }
        QCOMPARE(&UserPrompts::current(), static_cast<UserPrompts *>(&outer));
    }
    QCOMPARE(&UserPrompts::current(), defaults);
}

void TestUserPrompts::fakeRecordsPromptsAndAnswersFromScript()
{
    ScriptedPrompts user;
    user.buttons << QMessageBox::Discard;
    user.paths << QStringLiteral("/tmp/a.orx");

    // Called through the interface, as application code would, so the test also depends on user
    // being the current object.
    UserPrompts &prompts = UserPrompts::current();
    QCOMPARE(prompts.warning(nullptr, QStringLiteral("Attention!"), QStringLiteral("Save?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
             QMessageBox::Discard);
    QCOMPARE(prompts.openFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/tmp"),
                                  QStringLiteral("Orvix files (*.orx)")),
             QStringLiteral("/tmp/a.orx"));
    // Unscripted: a chooser is cancelled, a box takes Ok or its default.
    QVERIFY(prompts.existingDirectory(nullptr, QStringLiteral("Dir")).isEmpty());
    QCOMPARE(prompts.information(nullptr, QStringLiteral("t"), QStringLiteral("x")),
             QMessageBox::Ok);
    QCOMPARE(prompts.question(nullptr, QStringLiteral("t"), QStringLiteral("x"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);

    // Prompts are recorded in call order, scripted or not, so the indexes below follow the order
    // of the calls above.
    QCOMPARE(user.kinds(), QStringList({"warning", "openFileName", "existingDirectory",
                                        "information", "question"}));
    QCOMPARE(user.prompts[0].title, QStringLiteral("Attention!"));
    QCOMPARE(user.prompts[0].buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(user.prompts[1].dir, QStringLiteral("/tmp"));
    QCOMPARE(user.prompts[1].filter, QStringLiteral("Orvix files (*.orx)"));
    QCOMPARE(user.prompts[2].options, QFileDialog::Options(QFileDialog::ShowDirsOnly));
}

ORVIX_TEST_MAIN(TestUserPrompts)
#include "tst_userprompts.moc"
