/*
 * Moves the viewer's settings between the store and a ViewerSettings object, driven by three
 * constant tables that pair a stored key with a member. Loading and saving walk the same tables
 * and pass stored numbers through the same usability rules, so Save compares a member with exactly
 * what a load would yield. "Use DDraw", the screen mode and "RealTime" stay outside the tables and
 * are handled by hand. Playback threads see a change only after Publish replaces the shared copy.
 */
#include "base/settings/viewer_settings.h"

#include <algorithm>
#include <span>

#include "base/settings/setting_keys.h"

namespace tarnwell::app {
namespace {

// What a stored number outside its range becomes. A value below the range (a font size or
// buffer time of 0 or less) means nothing and gives the default; one above it is clamped.
enum class Outside { kDefault, kClamp };

struct IntField {
    SettingKey key;
    int ViewerSettings::*member;
    int defaultValue;
    int min;
    int max;
    Outside above;
};

struct BoolField {
    SettingKey key;
    bool ViewerSettings::*member;
    bool defaultValue;
};

struct TextField {
    SettingKey key;
    QString ViewerSettings::*member;
};

using VS = ViewerSettings;

// The defaults repeat the member initialisers in the header. Change both together, or a fresh
// object differs from one loaded from an empty store. Both min and max are themselves usable
// values.
constexpr IntField kIntFields[] = {
    {keys::kFontSize, &VS::fontSize, 11, 1, VS::kMaxFontSize, Outside::kClamp},
    {keys::kBufTime, &VS::bufTime_s, 4, 1, VS::kMaxBufTime_s, Outside::kClamp},
    {keys::kReconnectInterval, &VS::reconnectInterval_s, 3, 1, VS::kMaxReconnectInterval_s,
     Outside::kClamp},
    {keys::kDyIpPort, &VS::dyIpPort, 8004, 1, 65535, Outside::kDefault},
    {keys::kReceiveTimeout, &VS::receiveTimeout_min, 5, 1, VS::kMaxReceiveTimeout_min,
     Outside::kClamp},
    {keys::kMultiSearchType, &VS::multiSearchType, VS::kDriveSearch, VS::kDriveSearch,
     VS::kFolderSearch, Outside::kDefault},
    {keys::kLastSearchType, &VS::lastSearchType, 0, 0, 1, Outside::kDefault},
};

// useDDraw has no row here, so Save leaves its key alone and only Load writes it.
constexpr BoolField kBoolFields[] = {
    {keys::kDirectDraw, &VS::directDraw, false},
    {keys::kDeinterlacing, &VS::deinterlacing, true},
    {keys::kUseSnapshotInfo, &VS::snapshotInfo, false},
    {keys::kUsePosDisplay, &VS::posDisplay, false},
    {keys::kUseOriginalRatio, &VS::originalRatio, false},
    {keys::kUseOriginalRatioPrint, &VS::originalRatioPrint, true},
    {keys::kAllAudio, &VS::allAudio, false},
    {keys::kDisableAudio, &VS::disableAudio, false},
    {keys::kShowLastFrame, &VS::showLastFrame, false},
    {keys::kEternity, &VS::eternity, false},
    {keys::kUseDebugPanel, &VS::useDebugPanel, false},
};

const TextField kTextFields[] = {
    {keys::kDyIpServer, &VS::dyIpServer},
    {keys::kSearchSelectDrive, &VS::searchSelectDrive},
    {keys::kLastSearchFolder, &VS::lastSearchFolder},
    {keys::kSavingDirectory, &VS::savingDirectory},
    {keys::kSettingLastSearchFolder, &VS::settingLastSearchFolder},
};

// With the rows above, a stored font size of 0 gives 11 and one of 100 gives 72, while a port of
// 70000 gives 8004.
int UsableInt(const SettingsStore& store, const IntField& field) {
    const std::optional<int> stored = store.ReadIntValue(field.key);
    if (!stored || *stored < field.min) return field.defaultValue;
    if (*stored > field.max) return field.above == Outside::kClamp ? field.max : field.defaultValue;
    return *stored;
}

bool UsableBool(const SettingsStore& store, SettingKey key, bool defaultValue) {
    const std::optional<int> stored = store.ReadIntValue(key);
    // Any non-zero number counts as true, negative ones included; text that is not a number gives
    // the default, like a missing value.
    return stored ? *stored != 0 : defaultValue;
}

}  // namespace

void ViewerSettings::RecomputeBufferMarks() {
    // Integer division drops the fraction: 4 s gives 4000 / 3 = 1333 and 8000 / 3 = 2666. At the
    // 60 s limit the larger product is 120000, well within int.
    lowBufferMark_ms = bufTime_s * 1000 / 3;
    highBufferMark_ms = bufTime_s * 2000 / 3;
}

void ViewerSettings::LoadValues(const SettingsStore& store) {
    for (const IntField& field : kIntFields) this->*field.member = UsableInt(store, field);
    for (const BoolField& field : kBoolFields) {
        this->*field.member = UsableBool(store, field.key, field.defaultValue);
    }
    for (const TextField& field : kTextFields) {
        this->*field.member = store.ReadString(field.key, QString());
    }
    // Must follow the integer loop, which sets the bufTime_s the marks are computed from.
    RecomputeBufferMarks();
    useDDraw = UsableBool(store, keys::kUseDDraw, false);
}

void ViewerSettings::Load(SettingsStore& store) {
    LoadValues(store);
    // Every reader after this one (the playback sites among them) sees 0.
    store.WriteInt(keys::kUseDDraw, 0);
    useDDraw = UsableBool(store, keys::kUseDDraw, false);
}

void ViewerSettings::Save(SettingsStore& store) const {
    for (const IntField& field : kIntFields) {
        const int value = this->*field.member;
        // A stored font size of 200 loads as 72; while the member is still 72 the two sides match
        // and the 200 stays in the store.
        if (value != UsableInt(store, field)) store.WriteInt(field.key, value);
    }
    for (const BoolField& field : kBoolFields) {
        const bool value = this->*field.member;
        if (value != UsableBool(store, field.key, field.defaultValue)) {
            store.WriteInt(field.key, value ? 1 : 0);
        }
    }
    for (const TextField& field : kTextFields) {
        const QString& value = this->*field.member;
        // A missing text reads as empty, so an empty member creates no key.
        if (value != store.ReadString(field.key, QString())) store.WriteString(field.key, value);
    }
}

ViewerSettings::OptionChanges ViewerSettings::ReloadAfterOptions(const SettingsStore& store) {
    // Uses the bufTime_s already in this object, not the stored one, so the caller must have set a
    // new buffer time before this call.
    RecomputeBufferMarks();
    allAudio = UsableBool(store, keys::kAllAudio, true);
    disableAudio = UsableBool(store, keys::kDisableAudio, false);
    // The old values are kept before the reads below overwrite them; the result tells which of
    // these two switches really flipped.
    const bool oldPos = posDisplay;
    const bool oldRatio = originalRatio;
    posDisplay = UsableBool(store, keys::kUsePosDisplay, false);
    snapshotInfo = UsableBool(store, keys::kUseSnapshotInfo, false);
    originalRatio = UsableBool(store, keys::kUseOriginalRatio, false);
    originalRatioPrint = UsableBool(store, keys::kUseOriginalRatioPrint, true);
    return {posDisplay != oldPos, originalRatio != oldRatio};
}

void WriteShutdownValues(SettingsStore& store, int screenMode, const ViewerSettings& settings) {
    constexpr int kModes[] = {1, 4, 9, 16};
    // A mode outside the list, 25 for instance, leaves the previously stored mode in place.
    if (std::find(std::begin(kModes), std::end(kModes), screenMode) != std::end(kModes)) {
        store.WriteInt(keys::kScreenMode, screenMode);
    }
    store.WriteInt(keys::kRealTime, settings.realTime ? 1 : 0);
}

void PublishedViewerSettings::Publish(const ViewerSettings& settings) {
    // The copy is complete before the pointer is swapped, so a reader gets either the old settings
    // or the new ones, never a mixture.
    m_current.store(std::make_shared<const ViewerSettings>(settings));
}

}  // namespace tarnwell::app
