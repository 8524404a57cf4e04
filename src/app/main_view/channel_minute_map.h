#pragma once
// ChannelMinuteMap: which minutes of an opened hour one channel recorded, and in which of its
// files, read from the files' time ranges when the hour opens. The search slider's seek finds
// through it the file that holds a minute (or the next or previous minute with data) and opens
// that file in the channel's cell.
//
// A plain value; GUI thread (the view's sites keep one per cell).

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace tarnwell::app {

struct MinuteFile {
    bool hasData = false;
    bool firstMinute = false;  // the file starts in this minute
    int fileIndex = -1;        // in the channel's file list
    std::int64_t start_s = 0;  // the file's first and last key frame, wall-clock seconds
    std::int64_t end_s = 0;
    QString name;  // without extension
};

class ChannelMinuteMap {
  public:
    static constexpr int kMinutes = 60;

    ChannelMinuteMap() = default;
    // The hour that starts at `hourStart_s`, for the channel's files `names` in `folder`.
    ChannelMinuteMap(std::int64_t hourStart_s, const QString& folder, const QStringList& names);

    // File `fileIndex` of the list covers [start_s, end_s]: its minutes of the hour get it. Where
    // two files share a minute, the one that holds the minute's first second wins, else the
    // first added.
    void AddFile(int fileIndex, std::int64_t start_s, std::int64_t end_s);

    bool Empty() const { return m_names.isEmpty(); }
    // Whether any minute of the hour has data (no file's time range may have been readable).
    bool HasData() const;
    std::int64_t HourStart() const { return m_hourStart_s; }
    const QString& Folder() const { return m_folder; }
    const QStringList& Names() const { return m_names; }
    // The path of file `fileIndex` of the list; empty when there is none.
    QString PathOf(int fileIndex) const;
    // Minute `minute` (0..59); an empty entry outside the hour.
    const MinuteFile& At(int minute) const;
    // `minute` when it has data, else the next minute with data after it (forward) or the
    // previous one before it (backward); -1 when the hour has none that way.
    int MinuteWithData(int minute, bool forward) const;

  private:
    std::int64_t m_hourStart_s = 0;
    QString m_folder;
    QStringList m_names;
    std::array<MinuteFile, kMinutes> m_minutes{};
};

}  // namespace tarnwell::app
