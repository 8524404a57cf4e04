#pragma once
// The values the Option dialog edits: five display and snapshot switches, and two values it has
// no control for ("AllAudio", "FontSize") but writes back when it saves.
//
// Functions over a store; GUI thread (where the store lives).

#include "base/settings/settings_store.h"

namespace tarnwell::app {

struct PlayOptions {
    bool deinterlace = true;
    bool snapshotInfo = false;
    bool posDisplay = false;
    bool originalRatio = false;
    bool originalRatioPrint = true;
    // No control: written back as read, "AllAudio" as 0 or 1.
    bool allAudio = false;
    // No control: written back as the number read; text that is no number reads as 11.
    int fontSize = 11;

    bool operator==(const PlayOptions&) const = default;
};

PlayOptions ReadPlayOptions(const SettingsStore& store);
// Writes all seven values (the store leaves a value that is already stored untouched).
void WritePlayOptions(SettingsStore& store, const PlayOptions& options);

}  // namespace tarnwell::app
