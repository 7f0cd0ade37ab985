/*
 * Caches progress records by label for the main thread. The cache is rebuilt at once when
 * records() finds a label stale or nothing loaded, or else by a background refresh. generation_
 * rises on every report and every synchronous read. A refresh installs its result only if the
 * generation it started in is still current, and starts again while stale labels remain.
 */
#include "stats/QuestionProgressCache.h"

#include "persistence/DataManager.h"
#include "platform/DispatchQueue.h"

QuestionProgressCache::QuestionProgressCache()
    : observer_(NotificationCenter::defaultCenter().addObserver(
        NotificationName::questionProgressUpdated, [this](const Notification& notification) {
            // Only reports that name a label as a string mark anything stale.
            if (notification.object.metaType().id() == QMetaType::QString)
                invalidate(notification.object.toString());
        }))
{
}

QuestionProgressCache::~QuestionProgressCache() { NotificationCenter::defaultCenter().removeObserver(observer_); }

QuestionProgressCache::Grouped QuestionProgressCache::readAll()
{
    Grouped grouped;
    for (QuestionProgress& progress : DataManager::shared().questionProgresses()) {
        const QString label = progress.question;
        grouped[label].append(std::move(progress));
    }
    return grouped;
}

void QuestionProgressCache::install(Grouped grouped)
{
    byLabel_ = std::move(grouped);
    stale_.clear();
}

QList<QuestionProgress> QuestionProgressCache::records(const QString& label)
{
    if (!byLabel_ || stale_.contains(label)) {
        // What a refresh still under way brings back may be older than this.
        ++generation_;
        install(readAll());
    }
    return byLabel_->value(label);
}

void QuestionProgressCache::invalidate(const QString& label)
{
    // A label already stale has a reread pending, so a repeated report changes nothing.
    if (stale_.contains(label))
        return;
    stale_.insert(label);
    ++generation_;
    refresh();
}

void QuestionProgressCache::refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    const quint64 generation = generation_;
    std::weak_ptr<QuestionProgressCache> weak = weak_from_this();
    DispatchQueue::global(DispatchQueue::QoS::utility, [weak, generation] {
        auto grouped = std::make_shared<Grouped>(readAll());
        DispatchQueue::main([weak, generation, grouped] {
            const std::shared_ptr<QuestionProgressCache> self = weak.lock();
            if (!self)
                return;
            self->refreshing_ = false;
            // Example: a refresh starts in generation 3 and a report arriving meanwhile makes it
            // 4. The result is dropped, and with that label still stale a new refresh reads again.
            if (generation == self->generation_)
                self->install(std::move(*grouped));
            else if (!self->byLabel_ || !self->stale_.isEmpty())
                self->refresh();
        });
    });
}
