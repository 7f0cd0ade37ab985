#pragma once

#include "persistence/QuestionProgress.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// The stored progress records of every answer label, read once for the statistics screen and kept,
// grouped by label, so that switching a graph to a label does not read years of records again.
// A label that the progress update reports ("questionProgressUpdated") is read afresh before it is
// next handed out; a refresh on a background queue brings the whole set up to date meanwhile, and
// is thrown away when a report arrived while it was reading. Main thread only.
class QuestionProgressCache final : public std::enable_shared_from_this<QuestionProgressCache> {
public:
    using Grouped = QHash<QString, QList<QuestionProgress>>;

    QuestionProgressCache();
    ~QuestionProgressCache();
    QuestionProgressCache(const QuestionProgressCache&) = delete;
    QuestionProgressCache& operator=(const QuestionProgressCache&) = delete;

    // The label's records in store order, as stored now.
    [[nodiscard]] QList<QuestionProgress> records(const QString& label);
    // The label's records changed: they are read again before they are next handed out.
    void invalidate(const QString& label);
    // Reads every record on a background queue and takes them in unless a change was reported
    // meanwhile.
    void refresh();

    [[nodiscard]] bool isLoaded() const { return byLabel_.has_value(); }
    [[nodiscard]] bool isRefreshing() const { return refreshing_; }

private:
    [[nodiscard]] static Grouped readAll();
    void install(Grouped grouped);

    std::optional<Grouped> byLabel_;
    QSet<QString> stale_;
    // Counts the reports and the reads; a refresh that started in an older generation may have
    // missed something.
    quint64 generation_ = 0;
    bool refreshing_ = false;
    NotificationCenter::Token observer_;
};
