#pragma once

#include <QtGlobal>

// Names a stored object so that another thread can look it up through a handle of its own:
// objects read through one thread's handle stay on that thread, only this reference travels.
template <class Object> class ThreadSafeReference final {
public:
    explicit constexpr ThreadSafeReference(qint64 rowId)
        : rowId_(rowId)
    {
    }

    [[nodiscard]] constexpr qint64 rowId() const { return rowId_; }

private:
    qint64 rowId_;
};
