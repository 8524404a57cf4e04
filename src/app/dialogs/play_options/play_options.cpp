/*
 * Maps the option values to integer settings and back, with switches stored as 0 or 1.
 */
#include "app/dialogs/play_options/play_options.h"

#include "base/settings/setting_keys.h"

namespace tarnwell::app {

// The fallbacks repeat the initialisers in PlayOptions, so change both together. A switch is on
// for any number but 0: a stored 2 reads as true and is written back as 1.
PlayOptions ReadPlayOptions(const SettingsStore& store) {
    PlayOptions options;
    options.fontSize = store.ReadInt(keys::kFontSize, 11);
    options.allAudio = store.ReadInt(keys::kAllAudio, 0) != 0;
    options.deinterlace = store.ReadInt(keys::kDeinterlacing, 1) != 0;
    options.snapshotInfo = store.ReadInt(keys::kUseSnapshotInfo, 0) != 0;
    options.posDisplay = store.ReadInt(keys::kUsePosDisplay, 0) != 0;
    options.originalRatio = store.ReadInt(keys::kUseOriginalRatio, 0) != 0;
    options.originalRatioPrint = store.ReadInt(keys::kUseOriginalRatioPrint, 1) != 0;
    return options;
}

// Start from the result of ReadPlayOptions and change what is needed. A freshly made PlayOptions
// would replace the stored font size with 11 and turn "AllAudio" off.
void WritePlayOptions(SettingsStore& store, const PlayOptions& options) {
    store.WriteInt(keys::kDeinterlacing, options.deinterlace ? 1 : 0);
    store.WriteInt(keys::kAllAudio, options.allAudio ? 1 : 0);
    store.WriteInt(keys::kFontSize, options.fontSize);
    store.WriteInt(keys::kUseSnapshotInfo, options.snapshotInfo ? 1 : 0);
    store.WriteInt(keys::kUsePosDisplay, options.posDisplay ? 1 : 0);
    store.WriteInt(keys::kUseOriginalRatio, options.originalRatio ? 1 : 0);
    store.WriteInt(keys::kUseOriginalRatioPrint, options.originalRatioPrint ? 1 : 0);
}

}  // namespace tarnwell::app
