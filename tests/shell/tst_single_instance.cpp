// One running program per user: a later start reaches the running one and is told to end.

#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace velmora;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void laterStartActivatesTheRunningOne();
    void startsAfterTheRunningOneEnded();
    void staleSocketDoesNotBlock();

private:
    static QString freshKey()
    {
        return QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    }
    QTemporaryDir m_runtime;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestSingleInstance::laterStartActivatesTheRunningOne()
{
    const QString key = freshKey();
    SingleInstance first(key);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);
    QCOMPARE(first.start(), SingleInstance::Role::First);
    QVERIFY(first.lockFilePath().startsWith(m_runtime.path()));

    SingleInstance second(key);
    QCOMPARE(second.start(), SingleInstance::Role::Second);
    QVERIFY(activated.wait(5000) || activated.count() == 1);
    QCOMPARE(activated.count(), 1);

    SingleInstance third(key);
    QCOMPARE(third.start(), SingleInstance::Role::Second);
    QTRY_COMPARE(activated.count(), 2);
}

void TestSingleInstance::startsAfterTheRunningOneEnded()
{
    const QString key = freshKey();
    {
        SingleInstance first(key);
        QCOMPARE(first.start(), SingleInstance::Role::First);
    }
    SingleInstance next(key);
    QCOMPARE(next.start(), SingleInstance::Role::First);
}

void TestSingleInstance::staleSocketDoesNotBlock()
{
    // A socket file left behind by a killed program, with nobody listening and no lock held.
    const QString key = freshKey();
    {
        QLocalServer leftover;
        leftover.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(leftover.listen(key));
        const QString socketPath = leftover.fullServerName();
        // Closing removes the file; put a plain file in its place as a killed process leaves it.
        leftover.close();
        QFile stale(socketPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(key);
    QCOMPARE(first.start(), SingleInstance::Role::First);
    SingleInstance second(key);
    QCOMPARE(second.start(), SingleInstance::Role::Second);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
