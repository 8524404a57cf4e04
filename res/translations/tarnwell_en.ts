<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>Single channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multi channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups by date and hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play / Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One frame backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faster / slower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute (single channel)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1, 4, 9 or 16 cells</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next / previous cells</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search for backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat the last search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click a cell: select it (its sound is heard)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-click a cell: that cell alone, and back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-click an hour or a file: play it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right-click a cell: full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom on: wheel zooms in and out, drag moves the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard and mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The multi-channel mode closes the file playing. Switch?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The single-channel mode closes the channels playing (%1). Switch?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Input file password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayOptionsDialog</name>
    <message>
        <source>Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the original ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Image Info on Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show POS Data on video channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Deinterlace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use original screen ratio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchOptionsDialog</name>
    <message>
        <source>* Folder search can only retrieve a parent folder in the &quot;&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drive Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select search folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Drive Search: searches only folders laid out as &quot;&lt;drive&gt;/xxx/&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>%1: no such file or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a backup file (*.ssf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A backup file (.ssf) to play in single-channel mode, or a folder to search for backups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Number :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Title :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel Logo should be 24 bit and 320 * 240 image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder to search: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image loading failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays the backups of CCTV video recorders (.ssf files).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Logo should be 640 width image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Date  :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Time  :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single-channel file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarnwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written. Changes are kept only until Tarnwell ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and is left as it is. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Times New Roman</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[ Image Information  ]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give one file or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (tarnwell-cli works without one)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hash manifest could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>avi</name>
    <message>
        <source>%1 video cannot be copied into Matroska</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI conversion was canceled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Complete!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export was canceled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not original AVI File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is original AVI File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify Watermark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Water Marking...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot rename the finished file to %1; it was left as %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no key frame inside the range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no picture could be exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the export was split into %1 files, each within the AVI size limit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the export would write over %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the first key frame carries no stream headers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the range goes on past the last file that could be added (%1); the file holds the export up to there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the recording cannot be read past %1; the file holds the export up to there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the video encoder cannot be set up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the video stream cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>controls</name>
    <message>
        <source>00 Min.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>59 Min.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search position</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>media</name>
    <message>
        <source>%1 BMP 화일이 아닙니다.</source>
        <translation>%1 is not a BMP file.</translation>
    </message>
    <message>
        <source>%1 BMPHEADER 를 읽을수 없습니다!</source>
        <translation>%1 BMP header cannot be read!</translation>
    </message>
    <message>
        <source>%1 메모리가 부족합니다.</source>
        <translation>%1 not enough memory.</translation>
    </message>
    <message>
        <source>%1 화일을 읽을수 없습니다.</source>
        <translation>%1 file cannot be read.</translation>
    </message>
    <message>
        <source>%1 화일이 없습니다</source>
        <translation>%1 file not found</translation>
    </message>
    <message>
        <source>JPEG decoder could not be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a YCbCr JPEG image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>picture larger than 4096 x 4096</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unsupported chroma layout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>playback</name>
    <message>
        <source>End of File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Open Failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First of File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password is incorrect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream is corrupted, or password is incorrect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>render</name>
    <message>
        <source>Video Stream has some problem. It&apos;s not decoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>snapshot</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save still image!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel has shown no picture yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> File Name : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Channel Title : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Date/Time : %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ssf</name>
    <message>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Reading Error 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File could not be opened.
 File is being used by other application !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File header corrupted
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File opening failure !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password is incorrect. Please try again after checking the password.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>strings</name>
    <message>
        <source>1 Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16 Screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>25 Screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 Screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>9 Screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Drive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not start page (printing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag the file in full screen mode is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File header corrupted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open(Search)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Speed Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reverse Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save only the zoomed part of the picture?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watermark Check</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::AviExportController</name>
    <message>
        <source>The part written until then is kept:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI File (*.avi)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot AVI Converting!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the folder?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The AVI conversion failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matroska File (*.mkv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::DebugPanel</name>
    <message>
        <source>Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CH Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Debug Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Global Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multi Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Channel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportRangeDialog</name>
    <message>
        <source>* In case there are Audio Data in Recording file </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* Real-time playback: play without skipping a section not recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Save Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Including Audio Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording Info. (Time)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evidence export (MKV): the original pictures without re-encoding, the date and time and POS as subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* A hash manifest (.sha256, .frames.csv) is written beside every export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real-time playback (Motion / Sensor recorded files only)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::MainWindow</name>
    <message>
        <source>An export is running.
Cancel it and close, keeping the part written so far?
(No: the export goes on.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PasswordDialog</name>
    <message>
        <source>Save password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PlayerSession</name>
    <message>
        <source>Backup files found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders searched: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No backups were found in %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
