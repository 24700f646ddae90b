#pragma once
// A fallback runner for tests: the running players and each player's reply record are set by the
// test; every poll and command is recorded. Safe to use from the provider's worker.
#include "nowplaying/FallbackRunner.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace nowplayingtest {

using kestrevane::FallbackApp;

class ScriptedFallbackRunner final : public kestrevane::FallbackRunner {
public:
    void setRunning(std::vector<FallbackApp> players) {
        std::lock_guard lock(mutex_);
        running_ = std::move(players);
    }
    // The record a player answers with ("NR", "OK␞playing␞…", "ER␞-1743␞…").
    void setRecord(FallbackApp app, const QString& record) {
        std::lock_guard lock(mutex_);
        records_[app] = record;
    }
    // The name a player gives itself (none unless set).
    void setName(FallbackApp app, const QString& name) {
        std::lock_guard lock(mutex_);
        names_[app] = name;
    }
    std::vector<std::vector<FallbackApp>> polls() const {
        std::lock_guard lock(mutex_);
        return polls_;
    }
    std::vector<std::pair<FallbackApp, QString>> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

    // Whether the players were ever listed on the application's main thread.
    bool listedOnMainThread() const {
        std::lock_guard lock(mutex_);
        return listedOnMainThread_;
    }

    std::vector<FallbackApp> runningPlayers() override {
        std::lock_guard lock(mutex_);
        listedOnMainThread_ = listedOnMainThread_ || QThread::currentThread() == QCoreApplication::instance()->thread();
        return running_;
    }
    std::optional<kestrevane::FallbackRun> poll(const std::vector<FallbackApp>& players) override {
        std::lock_guard lock(mutex_);
        polls_.push_back(players);
        QStringList records;
        std::vector<QString> names;
        for (FallbackApp app : players) {
            records << records_[app];
            names.push_back(names_[app]);
        }
        return kestrevane::FallbackRun{0, records.join(kestrevane::fallbackGroupSeparator), std::move(names)};
    }
    void command(FallbackApp app, const QString& command) override {
        std::lock_guard lock(mutex_);
        commands_.emplace_back(app, command);
    }

private:
    mutable std::mutex mutex_;
    std::vector<FallbackApp> running_;
    bool listedOnMainThread_ = false;
    std::map<FallbackApp, QString> records_;
    std::map<FallbackApp, QString> names_;
    std::vector<std::vector<FallbackApp>> polls_;
    std::vector<std::pair<FallbackApp, QString>> commands_;
};

// "OK" record fields joined with the field separator.
inline QString okRecord(const QString& state, const QString& title, const QString& volume = QStringLiteral("50")) {
    return kestrevane::joinFallbackFields({QStringLiteral("OK"), state, title, QStringLiteral("Artist"),
                                           QStringLiteral("Album"), QStringLiteral("12"), QStringLiteral("200"),
                                           volume});
}

} // namespace nowplayingtest
