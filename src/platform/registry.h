#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The current user's part of the registry, kept in an INI file: one section
// per key (the key's path with backslashes, as the registry writes it), one
// line per text value, in the order the values were first written. Every
// change reads the file, changes it and replaces it whole, so a change that
// fails leaves the file as it was.
class UserRegistry {
public:
    using Values = QList<QPair<QString, QString>>;

    explicit UserRegistry(QString file = defaultFile());
    // <the user's config folder>/Velmora/registry.ini
    static QString defaultFile();
    const QString& file() const { return file_; }

    // Creates the key when missing and sets the value. False when the file
    // cannot be written, or the key or name cannot be kept in it.
    bool setText(const QString& key, const QString& name, const QString& value);
    std::optional<QString> text(const QString& key, const QString& name) const;
    bool hasKey(const QString& key) const;
    Values values(const QString& key) const;
    // Removes the key with its values. True when the key is gone (also when
    // it was never there).
    bool deleteKey(const QString& key);

private:
    struct Section {
        QString key;
        Values values;
    };
    bool read(QList<Section>& sections) const;
    bool write(const QList<Section>& sections) const;
    QString file_;
};
