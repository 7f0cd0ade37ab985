#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

// A persistent key-value store of typed values (integers, doubles, booleans, strings and lists
// of them). Unlike a plain INI file it keeps each value's kind, so a stored 0 or false is told
// apart from an absent key and an integer from a string.
class UserDefaults final : public QObject {
    Q_OBJECT

public:
    // The program's store: settings.json in AppPaths::configDirectory().
    static UserDefaults& standard();

    explicit UserDefaults(const QString& filePath);
    ~UserDefaults() override;

    // Points this store at another file (tests use a temporary one); observers stay connected.
    void open(const QString& filePath);
    [[nodiscard]] QString filePath() const;

    [[nodiscard]] bool contains(const QString& key) const;
    // The stored value, or an invalid QVariant when the key holds nothing.
    [[nodiscard]] QVariant object(const QString& key) const;

    // Plain typed readers: an absent key or a value that does not convert reads as 0, false,
    // an empty text or an empty list.
    [[nodiscard]] qint64 integer(const QString& key) const;
    [[nodiscard]] double doubleValue(const QString& key) const;
    [[nodiscard]] bool boolean(const QString& key) const;
    [[nodiscard]] QString string(const QString& key) const;
    [[nodiscard]] QVariantList array(const QString& key) const;

    // Whether a stored value is of an integer kind (not a double, boolean or text).
    [[nodiscard]] static bool isInteger(const QVariant& value);
    // Whether a stored value is a list.
    [[nodiscard]] static bool isList(const QVariant& value);

    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

signals:
    // Emitted on the writing thread after every write or removal of the key.
    void valueChanged(const QString& key);

private:
    mutable std::recursive_mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};
