/*
 * Reads and writes named settings through QSettings for as long as its file works, and from a map
 * in memory once it does not. A null m_settings is the sign of memory mode, and the store never
 * goes back from it. Reads and writes first resolve a key with StoredPath, which ignores case, and
 * then use the spelling found in the file. The first fault is kept and reported once, either at
 * once or when a reporter is set.
 */
#include "base/settings/settings_store.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include "base/texts.h"

namespace tarnwell::app {
namespace {

// An INI value with an unquoted comma reads as a list; the setting is the text as written.
QString ToText(const QVariant& value) {
    // An unquoted a, b in the file arrives as the list "a" and "b"; joining with a comma and a
    // space restores "a, b".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The names equal to `wanted` without regard to case, the exact spelling first.
QStringList Matching(const QStringList& names, const QString& wanted) {
    // Several names can differ only in case, so all are returned; an empty list means no match.
    QStringList found;
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (name == wanted) {
            found.prepend(name);
        } else {
            found.append(name);
        }
    }
    return found;
}

}  // namespace

// Uses the platform's native per-user location, and asks QSettings for the resulting name because
// the fault text shows it.
SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("ZEV"), QStringLiteral("Tarnwell"))) {
    m_fileName = m_settings->fileName();
    Open();
}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_fileName(iniPath), m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
    Open();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::Open() {
    // QSettings reads the file when it is made; a file it could not read or parse must not be
    // written over, so the store leaves it before anything is set.
    if (m_settings->status() == QSettings::AccessError) {
        SetFault(Fault::kUnreadable);
    } else if (m_settings->status() == QSettings::FormatError) {
        SetFault(Fault::kMalformed);
    }
    // The map is still empty at this point, so after a failed opening reads find nothing and
    // callers get their defaults, while writes last only as long as the store.
    if (m_fault != Fault::kNone) m_settings.reset();
}

void SettingsStore::Reload() {
    // In memory mode there is no file left to read again.
    if (!m_settings) return;
    std::map<QString, QVariant> before;
    // The values are copied before sync, so that a file that has gone bad in the meantime does not
    // cost the program the settings it already had.
    for (const QString& key : m_settings->allKeys()) before[key] = m_settings->value(key);
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) return;
    m_memory = std::move(before);
    // Memory mode is in place before SetFault runs, so a reporter that reads settings already gets
    // the saved values.
    m_settings.reset();
    SetFault(Fault::kMalformed);
}

void SettingsStore::SetFault(Fault fault) {
    // The first fault stays; a later one changes neither the text nor the report.
    if (m_fault != Fault::kNone) return;
    m_fault = fault;
    const char* text = kTextSettingsUnwritable;
    if (fault == Fault::kUnreadable) text = kTextSettingsUnreadable;
    if (fault == Fault::kMalformed) text = kTextSettingsMalformed;
    m_faultText = QCoreApplication::translate("app", text).arg(m_fileName);
    if (m_reporter && !m_reported) {
        // Set before the call, so the message cannot be reported again from inside the reporter.
        m_reported = true;
        m_reporter(m_faultText);
    }
}

void SettingsStore::SetFaultReporter(FaultReporter reporter) {
    m_reporter = std::move(reporter);
    // Faults found by a constructor arise before any reporter can be set, so they are delivered
    // here.
    if (m_reporter && m_fault != Fault::kNone && !m_reported) {
        m_reported = true;
        m_reporter(m_faultText);
    }
}

QStringList SettingsStore::Groups() const {
    if (m_settings) return m_settings->childGroups();
    QStringList groups;
    for (const auto& [path, value] : m_memory) {
        // The part before the first slash is the section: "Options/BufTime" gives "Options". Many
        // paths share one, hence the duplicate test.
        const QString group = path.section(QLatin1Char('/'), 0, 0);
        if (!groups.contains(group)) groups.append(group);
    }
    return groups;
}

QStringList SettingsStore::KeysIn(const QString& group) const {
    if (m_settings) {
        m_settings->beginGroup(group);
        QStringList keys = m_settings->childKeys();
        // Without this, later paths would be resolved inside the group instead of from the root.
        m_settings->endGroup();
        return keys;
    }
    QStringList keys;
    // The slash belongs to the prefix: a section "Opt" must not pick up "Options/BufTime".
    const QString prefix = group + QLatin1Char('/');
    for (const auto& [path, value] : m_memory) {
        if (path.startsWith(prefix)) keys.append(path.mid(prefix.size()));
    }
    return keys;
}

QVariant SettingsStore::Raw(const QString& path) const {
    if (m_settings) return m_settings->value(path);
    const auto it = m_memory.find(path);
    return it == m_memory.end() ? QVariant() : it->second;
}

// Returns the path as spelt in the store, or an empty string when absent. If the file holds
// "options/buftime", the key Options, BufTime resolves to that. Where sections differ only in
// case, the exact spelling is searched first and the first one holding the name wins.
QString SettingsStore::StoredPath(SettingKey key) const {
    const QString name = QString::fromUtf8(key.name);
    for (const QString& group : Matching(Groups(), QString::fromUtf8(key.section))) {
        const QStringList keys = Matching(KeysIn(group), name);
        if (!keys.isEmpty()) return group + QLatin1Char('/') + keys.first();
    }
    return {};
}

bool SettingsStore::Contains(SettingKey key) const {
    return !StoredPath(key).isEmpty();
}

// A setting that is present but blank gives an empty string; nullopt means it is not there at all.
std::optional<QString> SettingsStore::ReadText(SettingKey key) const {
    const QString path = StoredPath(key);
    if (path.isEmpty()) return std::nullopt;
    return ToText(Raw(path));
}

std::optional<int> SettingsStore::ReadIntValue(SettingKey key) const {
    const std::optional<QString> text = ReadText(key);
    if (!text) return std::nullopt;
    bool ok = false;
    // Only a whole decimal number counts: " 25 " gives 25 and "010" gives 10, while "0x10",
    // "12abc", an empty text or a number too large for int gives nullopt.
    const int value = text->trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// A missing value and an unreadable number both end in the default, so a caller that must tell
// them apart needs Contains as well.
int SettingsStore::ReadInt(SettingKey key, int defaultValue) const {
    return ReadIntValue(key).value_or(defaultValue);
}

QString SettingsStore::ReadString(SettingKey key, const QString& defaultValue) const {
    return ReadText(key).value_or(defaultValue);
}

// Numbers are stored as text, so the unchanged-value check in Write works for them too.
void SettingsStore::WriteInt(SettingKey key, int value) {
    Write(key, QString::number(value));
}

void SettingsStore::WriteString(SettingKey key, const QString& value) {
    Write(key, value);
}

void SettingsStore::Write(SettingKey key, const QString& text) {
    QString path = StoredPath(key);
    if (!path.isEmpty()) {
        // A value read as a list does not pass the type check below, so it is written again as one
        // string even if its text is equal.
        const QVariant stored = Raw(path);
        // Rewriting the same text would only reorder and re-escape the file.
        if (stored.typeId() == QMetaType::QString && stored.toString() == text) return;
    } else {
        // A new name joins an existing section whatever its case, so that "options" in the file
        // does not gain a second section "Options" beside it.
        const QStringList groups = Matching(Groups(), QString::fromUtf8(key.section));
        const QString group = groups.isEmpty() ? QString::fromUtf8(key.section) : groups.first();
        path = group + QLatin1Char('/') + QString::fromUtf8(key.name);
    }
    if (!m_settings) {
        m_memory[path] = text;
        return;
    }
    m_settings->setValue(path, text);
    // Syncing on each write brings a failure to light now, while the values can still be copied
    // from m_settings.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) return;
    // The file cannot take it: keep every value in memory from here on, the new one included.
    for (const QString& stored : m_settings->allKeys())
        m_memory[stored] = m_settings->value(stored);
    // Released only after the copy above, and before SetFault, so that a reporter finds the store
    // already working from memory.
    m_settings.reset();
    SetFault(Fault::kUnwritable);
}

}  // namespace tarnwell::app
