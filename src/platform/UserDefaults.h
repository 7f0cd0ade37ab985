#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <mutex>
#include <optional>

// A persistent key-value store of typed values (integers, doubles, booleans, strings and lists
// of them), one JSON file. It keeps each value's kind, so a stored 0 or false is told apart from
// an absent key and an integer from a string. Every change is written at once, atomically: the
// file is either the old one or the new one, never a mix. Nothing in the file is dropped that the
// program did not remove itself: an entry this version cannot decode reads as absent but is
// written back as it was, and a file that is not readable as a whole is set aside under a new
// name (said once on stderr) before the store starts again from nothing.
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
    struct Entry {
        // As it stands in the file.
        QJsonValue stored;
        // As the program reads it; invalid when this version cannot decode it.
        QVariant value;
    };
    // What identifies one version of the file: another writer's replacement changes it.
    struct Stamp {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    [[nodiscard]] std::optional<Stamp> stampOfFile() const;
    // Reads the file into entries_; a damaged file is set aside. Returns false when the file
    // could not be read at all (it is then never written over).
    bool load();
    // Applies a change of one key (nullopt removes it) and writes the file.
    void change(const QString& key, const std::optional<Entry>& entry);
    void write();
    void warnOnce(bool& warned, const QString& message);

    mutable std::recursive_mutex mutex_;
    QString filePath_;
    std::map<QString, Entry> entries_;
    // Changes that could not be written yet; laid over the file when it is read again.
    std::map<QString, std::optional<Entry>> unsaved_;
    std::optional<Stamp> stamp_;
    bool unreadable_ = false;
    bool warnedDamaged_ = false;
    bool warnedUnreadable_ = false;
    bool warnedUnwritable_ = false;
};
