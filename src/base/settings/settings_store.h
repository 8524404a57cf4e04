#pragma once
// SettingsStore: the program's persistent settings, in sections ("Options", "Setting") of named
// values, kept by QSettings under the organisation "ZEV" and the application "Tarnwell"
// (~/.config/ZEV/Tarnwell.conf on Linux).
//
// Names ignore case, as the registry the settings were first kept in did: a name matches any
// stored spelling of it ("DeInterLacing" finds "DeInterlacing"), and a write goes to the
// spelling that is already stored, never beside it under a second one. Sections match the same
// way. A write of the value already stored leaves the file untouched.
//
// Every write is saved at once. A settings file that cannot be read or is malformed is never
// written (what the user had there stays as it was), and one that cannot be written stops being
// written to: either way the fault is reported once and the store runs on in memory for the rest
// of the process, from the defaults when the file could not be read.
//
// Threads: the GUI thread only (QSettings is not shared); playback threads read the published
// ViewerSettings snapshot instead. Ownership: the store owns its QSettings.

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSettings;

namespace tarnwell::app {

// One value's place: its section and its name as the program spells them.
struct SettingKey {
    const char* section;
    const char* name;
};

class SettingsStore {
  public:
    enum class Fault {
        kNone,
        kUnreadable,  // the file exists but cannot be read (or is not a file)
        kMalformed,   // the file could not be parsed
        kUnwritable,  // saving failed
    };
    // Receives the fault's text, once per store.
    using FaultReporter = std::function<void(const QString& text)>;

    // The user's store: QSettings("ZEV", "Tarnwell") in its native place.
    SettingsStore();
    // A store in the given INI file.
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The file behind the store.
    QString FileName() const { return m_fileName; }

    // Whether the value is stored under any spelling of its section and name.
    bool Contains(SettingKey key) const;
    // "Section/Name" as stored, or empty when the value is not stored.
    QString StoredPath(SettingKey key) const;

    // The stored text, or nullopt when the value is not stored.
    std::optional<QString> ReadText(SettingKey key) const;
    // The stored value read as a decimal integer; nullopt when missing or not a number.
    std::optional<int> ReadIntValue(SettingKey key) const;
    // The stored integer, or the default when the value is missing or not a number.
    int ReadInt(SettingKey key, int defaultValue) const;
    // The stored text, or the default when the value is missing.
    QString ReadString(SettingKey key, const QString& defaultValue) const;

    void WriteInt(SettingKey key, int value);
    void WriteString(SettingKey key, const QString& value);

    // Takes in what another program (the user's editor, another instance) changed in the file
    // since. A file that no longer parses is left as it is: the store goes on in memory with the
    // values it had, and reports the fault.
    void Reload();

    Fault CurrentFault() const { return m_fault; }
    QString FaultText() const { return m_faultText; }
    // Sets the receiver of the fault report; a fault found before is reported now.
    void SetFaultReporter(FaultReporter reporter);

  private:
    void Open();
    void SetFault(Fault fault);
    void Write(SettingKey key, const QString& text);
    QStringList Groups() const;
    QStringList KeysIn(const QString& group) const;
    QVariant Raw(const QString& path) const;

    QString m_fileName;
    std::unique_ptr<QSettings> m_settings;  // null once the store runs in memory
    std::map<QString, QVariant> m_memory;   // "Section/Name" -> value, in memory
    Fault m_fault = Fault::kNone;
    QString m_faultText;
    FaultReporter m_reporter;
    bool m_reported = false;
};

}  // namespace tarnwell::app
