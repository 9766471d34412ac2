// SPDX-License-Identifier: GPL-3.0-or-later
// The shared pool: a waited-for job that no thread has started runs where it is waited for, jobs
// that wait for jobs of their own never stand still, and an abandoned job stops or never starts.

#include "platform/files/background.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <vector>

using namespace platform;

namespace {

// Holds every thread of the pool, and a few jobs more in its queue, until released.
class FullPool {
public:
    FullPool()
    {
        for (int k = 0; k < size; ++k)
            jobs_.push_back(
                background::run([this](const std::atomic<bool> &) { gate_.acquire(); }));
    }
    ~FullPool() { release(); }
    void release()
    {
        gate_.release(size - released_);
        released_ = size;
        for (background::Job &job : jobs_)
            job.wait();
    }

private:
    const int size = qMax(2, QThread::idealThreadCount()) + 3;
    int released_ = 0;
    QSemaphore gate_;
    std::vector<background::Job> jobs_;
};

} // namespace

class TestBackground : public QObject {
    Q_OBJECT

private slots:
    void waitRunsAJobNoThreadHasStarted()
    {
        FullPool full;
        QThread *ranOn = nullptr;
        background::Job job =
            background::run([&](const std::atomic<bool> &) { ranOn = QThread::currentThread(); });
        job.wait();
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void jobsWaitingForTheirOwnPartsFinish()
    {
        // More jobs than threads, each waiting for parts of its own: with a wait that only waited,
        // every thread would wait for a part queued behind it.
        const int outer = 3 * qMax(2, QThread::idealThreadCount());
        const int parts = 4;
        std::atomic<int> partsRun{0};
        QSemaphore finished;
        std::vector<background::Job> jobs;
        for (int k = 0; k < outer; ++k)
            jobs.push_back(background::run([&](const std::atomic<bool> &) {
                std::vector<background::Job> own;
                for (int p = 0; p < parts; ++p)
                    own.push_back(background::run([&](const std::atomic<bool> &) {
                        QThread::msleep(2);
                        ++partsRun;
                    }));
                for (background::Job &part : own)
                    part.wait();
                finished.release();
            }));
        QVERIFY2(finished.tryAcquire(outer, 20000), "the jobs stood still waiting for their parts");
        QCOMPARE(partsRun.load(), outer * parts);
        for (background::Job &job : jobs)
            job.wait();
    }

    void abandonedBeforeItStartsNeverRuns()
    {
        FullPool full;
        std::atomic<bool> ran{false};
        background::Job job = background::run([&](const std::atomic<bool> &) { ran = true; });
        job.abandon();
        full.release();
        job.wait();
        QVERIFY(!ran);
    }

    void abandonedWhileRunningStopsAndIsWaitedFor()
    {
        QSemaphore started;
        std::atomic<bool> stopped{false};
        background::Job job = background::run([&](const std::atomic<bool> &abandoned) {
            started.release();
            while (!abandoned.load())
                QThread::msleep(1);
            QThread::msleep(50);
            stopped = true;
        });
        QVERIFY(started.tryAcquire(1, 10000));
        job.abandon();
        job.wait();
        QVERIFY(stopped);
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "test_background.moc"
