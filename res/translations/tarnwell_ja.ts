<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Program Information</source>
        <translation>プログラム情報</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>Single channel</source>
        <translation>シングルチャンネル</translation>
    </message>
    <message>
        <source>Multi channel</source>
        <translation>マルチチャンネル</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Backups by date and hour</source>
        <translation>日付と時間別のバックアップ</translation>
    </message>
    <message>
        <source>Backup files</source>
        <translation>バックアップファイル</translation>
    </message>
    <message>
        <source>Play / Pause</source>
        <translation>再生 / 一時停止</translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation>1コマ進む</translation>
    </message>
    <message>
        <source>One frame backward</source>
        <translation>1コマ戻る</translation>
    </message>
    <message>
        <source>Play forward</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Play backward</source>
        <translation>逆再生</translation>
    </message>
    <message>
        <source>Faster / slower</source>
        <translation>速く / 遅く</translation>
    </message>
    <message>
        <source>Mute (single channel)</source>
        <translation>消音(シングルチャンネル)</translation>
    </message>
    <message>
        <source>1, 4, 9 or 16 cells</source>
        <translation>1・4・9・16分割</translation>
    </message>
    <message>
        <source>Next / previous cells</source>
        <translation>次 / 前のチャンネル群</translation>
    </message>
    <message>
        <source>Search for backups</source>
        <translation>バックアップを検索</translation>
    </message>
    <message>
        <source>Repeat the last search</source>
        <translation>前回の検索をやり直す</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>全画面表示を終了</translation>
    </message>
    <message>
        <source>This list</source>
        <translation>この一覧</translation>
    </message>
    <message>
        <source>Click a cell: select it (its sound is heard)</source>
        <translation>画面をクリック：選択(その音声を再生)</translation>
    </message>
    <message>
        <source>Double-click a cell: that cell alone, and back</source>
        <translation>画面をダブルクリック：その画面だけを表示、もう一度で元に戻す</translation>
    </message>
    <message>
        <source>Double-click an hour or a file: play it</source>
        <translation>時間またはファイルをダブルクリック：再生</translation>
    </message>
    <message>
        <source>Right-click a cell: full screen</source>
        <translation>画面を右クリック：全画面表示</translation>
    </message>
    <message>
        <source>Zoom on: wheel zooms in and out, drag moves the picture</source>
        <translation>ズーム中：ホイールで拡大・縮小、ドラッグで画像を移動</translation>
    </message>
    <message>
        <source>Keyboard and mouse</source>
        <translation>キーボードとマウス</translation>
    </message>
    <message>
        <source>The multi-channel mode closes the file playing. Switch?</source>
        <translation>マルチチャンネルモードにすると再生中のファイルを閉じます。切り替えますか?</translation>
    </message>
    <message>
        <source>The single-channel mode closes the channels playing (%1). Switch?</source>
        <translation>シングルチャンネルモードにすると再生中のチャンネル(%1)を閉じます。切り替えますか?</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Input file password</source>
        <translation>ファイルパスワード入力</translation>
    </message>
    <message>
        <source>Password :</source>
        <translation>パスワード :</translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation>このファイルにはパスワードが必要です。</translation>
    </message>
</context>
<context>
    <name>PlayOptionsDialog</name>
    <message>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Print the original ratio</source>
        <translation>元の比率で印刷</translation>
    </message>
    <message>
        <source>Show Image Info on Snapshot</source>
        <translation>スナップショットに画像情報を表示</translation>
    </message>
    <message>
        <source>Show POS Data on video channel</source>
        <translation>映像チャンネルに POS データを表示</translation>
    </message>
    <message>
        <source>Use Deinterlace</source>
        <translation>インターレース解除を使用</translation>
    </message>
    <message>
        <source>Use original screen ratio</source>
        <translation>元の画面比率を使用</translation>
    </message>
</context>
<context>
    <name>SearchOptionsDialog</name>
    <message>
        <source>* Folder search can only retrieve a parent folder in the &quot;&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation>* フォルダー検索：「&lt;日付フォルダー&gt;/*.ssf」を含む親フォルダーだけを検索できます。</translation>
    </message>
    <message>
        <source>Drive Search</source>
        <translation>ドライブ検索</translation>
    </message>
    <message>
        <source>Folder Search</source>
        <translation>フォルダー検索</translation>
    </message>
    <message>
        <source>Search Option</source>
        <translation>検索オプション</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>フォルダーを選択</translation>
    </message>
    <message>
        <source>Select search folder</source>
        <translation>検索するフォルダーを選択</translation>
    </message>
    <message>
        <source>* Drive Search: searches only folders laid out as &quot;&lt;drive&gt;/xxx/&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation>* ドライブ検索：「&lt;ドライブ&gt;/xxx/&lt;日付フォルダー&gt;/*.ssf」の形のフォルダーだけを検索します。</translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>%1: no such file or folder</source>
        <translation>%1: ファイルまたはフォルダーがありません</translation>
    </message>
    <message>
        <source>%1: not a backup file (*.ssf)</source>
        <translation>%1: バックアップファイル（*.ssf）ではありません</translation>
    </message>
    <message>
        <source>A backup file (.ssf) to play in single-channel mode, or a folder to search for backups.</source>
        <translation>シングルチャンネルモードで再生するバックアップファイル（.ssf）、またはバックアップを検索するフォルダー。</translation>
    </message>
    <message>
        <source>Camera Number :  </source>
        <translation>カメラ番号 :  </translation>
    </message>
    <message>
        <source>Camera Title :  </source>
        <translation>カメラ名 :  </translation>
    </message>
    <message>
        <source>Channel Logo should be 24 bit and 320 * 240 image.</source>
        <translation>チャンネルロゴは 24 ビット、320 * 240 の画像にしてください。</translation>
    </message>
    <message>
        <source>Folder to search: %1</source>
        <translation>検索するフォルダー: %1</translation>
    </message>
    <message>
        <source>Image loading failure</source>
        <translation>画像の読み込みに失敗しました</translation>
    </message>
    <message>
        <source>Plays the backups of CCTV video recorders (.ssf files).</source>
        <translation>CCTV ビデオレコーダーのバックアップ（.ssf ファイル）を再生します。</translation>
    </message>
    <message>
        <source>Print Logo should be 640 width image.</source>
        <translation>印刷ロゴは幅 640 の画像にしてください。</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>準備完了</translation>
    </message>
    <message>
        <source>Save Date  :  </source>
        <translation>保存日  :  </translation>
    </message>
    <message>
        <source>Save Time  :  </source>
        <translation>保存時刻  :  </translation>
    </message>
    <message>
        <source>Single-channel file: %1</source>
        <translation>シングルチャンネルのファイル: %1</translation>
    </message>
    <message>
        <source>Tarnwell</source>
        <translation>Tarnwell</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation>設定ファイル %1 を読み込めません。Tarnwell は既定の設定で動作し、変更は終了するまでしか保持されません。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written. Changes are kept only until Tarnwell ends.</source>
        <translation>設定ファイル %1 に書き込めません。変更は Tarnwell を終了するまでしか保持されません。</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and is left as it is. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation>設定ファイル %1 が壊れているため、そのままにしておきます。Tarnwell は既定の設定で動作し、変更は終了するまでしか保持されません。</translation>
    </message>
    <message>
        <source>Times New Roman</source>
        <translation>Noto Serif CJK JP</translation>
    </message>
    <message>
        <source>[ Image Information  ]</source>
        <translation>[ 画像情報  ]</translation>
    </message>
    <message>
        <source>give one file or folder</source>
        <translation>ファイルまたはフォルダーを 1 つ指定してください</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>不明なオプション &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (tarnwell-cli works without one)</source>
        <translation>開くディスプレイがありません: DISPLAY も WAYLAND_DISPLAY も設定されていません (tarnwell-cli はディスプレイなしで動作します)</translation>
    </message>
    <message>
        <source>The hash manifest could not be written: %1</source>
        <translation>ハッシュ マニフェストを書き込めませんでした: %1</translation>
    </message>
</context>
<context>
    <name>avi</name>
    <message>
        <source>%1 video cannot be copied into Matroska</source>
        <translation>%1 の映像は Matroska にコピーできません</translation>
    </message>
    <message>
        <source>AVI conversion was canceled.</source>
        <translation>AVI 変換を中止しました。</translation>
    </message>
    <message>
        <source>Convert Complete!</source>
        <translation>変換が完了しました。</translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation>ファイル読み込みエラー 2</translation>
    </message>
    <message>
        <source>The export was canceled.</source>
        <translation>書き出しを中止しました。</translation>
    </message>
    <message>
        <source>This file is not original AVI File</source>
        <translation>このファイルはオリジナルの AVI ファイルではありません</translation>
    </message>
    <message>
        <source>This file is original AVI File</source>
        <translation>このファイルはオリジナルの AVI ファイルです</translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation>このファイルにはパスワードが必要です。</translation>
    </message>
    <message>
        <source>Verify Watermark</source>
        <translation>透かしの確認</translation>
    </message>
    <message>
        <source>Water Marking...</source>
        <translation>透かしを入れています...</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1 を作成できません: %2</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 を読み込めません</translation>
    </message>
    <message>
        <source>cannot rename the finished file to %1; it was left as %2</source>
        <translation>完成したファイルの名前を %1 に変更できません。%2 として残してあります</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>file %1</source>
        <translation>ファイル %1</translation>
    </message>
    <message>
        <source>no key frame inside the range</source>
        <translation>範囲内にキーフレームがありません</translation>
    </message>
    <message>
        <source>no picture could be exported</source>
        <translation>書き出せる画像がありませんでした</translation>
    </message>
    <message>
        <source>the export was split into %1 files, each within the AVI size limit:</source>
        <translation>書き出しは AVI のサイズ上限に収まるよう %1 個のファイルに分かれました:</translation>
    </message>
    <message>
        <source>the export would write over %1</source>
        <translation>書き出すと %1 を上書きしてしまいます</translation>
    </message>
    <message>
        <source>the first key frame carries no stream headers</source>
        <translation>最初のキーフレームにストリームヘッダーがありません</translation>
    </message>
    <message>
        <source>the range goes on past the last file that could be added (%1); the file holds the export up to there</source>
        <translation>範囲は追加できた最後のファイルより先まで続きます (%1)。ファイルにはそこまでの書き出しが入っています</translation>
    </message>
    <message>
        <source>the recording cannot be read past %1; the file holds the export up to there</source>
        <translation>録画は %1 より先を読み込めません。ファイルにはそこまでの書き出しが入っています</translation>
    </message>
    <message>
        <source>the video encoder cannot be set up</source>
        <translation>映像エンコーダーを準備できません</translation>
    </message>
    <message>
        <source>the video stream cannot be decoded</source>
        <translation>映像ストリームをデコードできません</translation>
    </message>
</context>
<context>
    <name>controls</name>
    <message>
        <source>00 Min.</source>
        <translation>00 分</translation>
    </message>
    <message>
        <source>59 Min.</source>
        <translation>59 分</translation>
    </message>
    <message>
        <source>Search position</source>
        <translation>検索位置</translation>
    </message>
</context>
<context>
    <name>media</name>
    <message>
        <source>%1 BMP 화일이 아닙니다.</source>
        <translation>%1 は BMP ファイルではありません。</translation>
    </message>
    <message>
        <source>%1 BMPHEADER 를 읽을수 없습니다!</source>
        <translation>%1 BMP ヘッダーを読み込めません。</translation>
    </message>
    <message>
        <source>%1 메모리가 부족합니다.</source>
        <translation>%1 メモリーが不足しています。</translation>
    </message>
    <message>
        <source>%1 화일을 읽을수 없습니다.</source>
        <translation>%1 ファイルを読み込めません。</translation>
    </message>
    <message>
        <source>%1 화일이 없습니다</source>
        <translation>%1 ファイルがありません</translation>
    </message>
    <message>
        <source>JPEG decoder could not be created</source>
        <translation>JPEG デコーダーを作成できませんでした</translation>
    </message>
    <message>
        <source>empty frame</source>
        <translation>空のフレーム</translation>
    </message>
    <message>
        <source>not a YCbCr JPEG image</source>
        <translation>YCbCr の JPEG 画像ではありません</translation>
    </message>
    <message>
        <source>picture larger than 4096 x 4096</source>
        <translation>4096 x 4096 より大きい画像</translation>
    </message>
    <message>
        <source>unsupported chroma layout</source>
        <translation>対応していない色差の配置</translation>
    </message>
</context>
<context>
    <name>playback</name>
    <message>
        <source>End of File</source>
        <translation>ファイルの終わり</translation>
    </message>
    <message>
        <source>File Open Failure</source>
        <translation>ファイルを開けません</translation>
    </message>
    <message>
        <source>First of File</source>
        <translation>ファイルの先頭</translation>
    </message>
    <message>
        <source>Password is incorrect</source>
        <translation>パスワードが正しくありません</translation>
    </message>
    <message>
        <source>Stream is corrupted, or password is incorrect.</source>
        <translation>ストリームが壊れているか、パスワードが正しくありません。</translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation>[録画データなし]</translation>
    </message>
</context>
<context>
    <name>render</name>
    <message>
        <source>Video Stream has some problem. It&apos;s not decoded.</source>
        <translation>ビデオストリームに問題があります。デコードできません。</translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation>[録画データなし]</translation>
    </message>
</context>
<context>
    <name>snapshot</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか?</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>すべてのファイル (*.*)</translation>
    </message>
    <message>
        <source>Cannot save still image!</source>
        <translation>静止画を保存できません!</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>The channel has shown no picture yet.</source>
        <translation>このチャンネルにはまだ画像が表示されていません。</translation>
    </message>
    <message>
        <source> File Name : %1</source>
        <translation> ファイル名 : %1</translation>
    </message>
    <message>
        <source> Channel Title : %1</source>
        <translation> チャンネル名 : %1</translation>
    </message>
    <message>
        <source> Date/Time : %1</source>
        <translation> 日付/時刻 : %1</translation>
    </message>
</context>
<context>
    <name>ssf</name>
    <message>
        <source>Data</source>
        <translation>データ</translation>
    </message>
    <message>
        <source>File Reading Error 1</source>
        <translation>ファイル読み込みエラー 1</translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation>ファイル読み込みエラー 2</translation>
    </message>
    <message>
        <source>File could not be opened.
 File is being used by other application !</source>
        <translation>ファイルを開けませんでした。
 ほかのアプリケーションがファイルを使用しています。</translation>
    </message>
    <message>
        <source>File header corrupted
</source>
        <translation>ファイルヘッダーが壊れています
</translation>
    </message>
    <message>
        <source>File not found !</source>
        <translation>ファイルが見つかりません。</translation>
    </message>
    <message>
        <source>File opening failure !</source>
        <translation>ファイルを開けません。</translation>
    </message>
    <message>
        <source>Password is incorrect. Please try again after checking the password.</source>
        <translation>パスワードが正しくありません。パスワードを確認してからもう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>strings</name>
    <message>
        <source>1 Screen</source>
        <translation>1 画面</translation>
    </message>
    <message>
        <source>16 Screens</source>
        <translation>16 画面</translation>
    </message>
    <message>
        <source>25 Screens</source>
        <translation>25 画面</translation>
    </message>
    <message>
        <source>4 Screens</source>
        <translation>4 画面</translation>
    </message>
    <message>
        <source>9 Screens</source>
        <translation>9 画面</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>AVI 変換</translation>
    </message>
    <message>
        <source>All Drive</source>
        <translation>すべてのドライブ</translation>
    </message>
    <message>
        <source>Could not start page (printing)</source>
        <translation>ページを開始できませんでした（印刷）</translation>
    </message>
    <message>
        <source>Digital Zoom</source>
        <translation>デジタルズーム</translation>
    </message>
    <message>
        <source>Drag the file in full screen mode is not supported.</source>
        <translation>全画面表示ではファイルをドラッグできません。</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>早送り</translation>
    </message>
    <message>
        <source>Fast Reverse</source>
        <translation>早戻し</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>File header corrupted</source>
        <translation>ファイルヘッダーが壊れています</translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation>末尾へ</translation>
    </message>
    <message>
        <source>Go to Start</source>
        <translation>先頭へ</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>消音</translation>
    </message>
    <message>
        <source>Open(Search)</source>
        <translation>開く（検索）</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Play Speed Control</source>
        <translation>再生速度の調整</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>最新の情報に更新</translation>
    </message>
    <message>
        <source>Reverse Play</source>
        <translation>逆再生</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>Save only the zoomed part of the picture?</source>
        <translation>拡大した部分だけを保存しますか?</translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation>コマ戻し</translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation>コマ送り</translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation>音量の調整</translation>
    </message>
    <message>
        <source>Watermark Check</source>
        <translation>透かしの確認</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::AviExportController</name>
    <message>
        <source>The part written until then is kept:</source>
        <translation>それまでに書き込んだ部分は残してあります:</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか?</translation>
    </message>
    <message>
        <source>AVI File (*.avi)</source>
        <translation>AVIファイル (*.avi)</translation>
    </message>
    <message>
        <source>Cannot AVI Converting!</source>
        <translation>AVI変換できません!</translation>
    </message>
    <message>
        <source>Open the folder?</source>
        <translation>フォルダーを開きますか?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>The AVI conversion failed: %1</source>
        <translation>AVI変換に失敗しました: %1</translation>
    </message>
    <message>
        <source>Matroska File (*.mkv)</source>
        <translation>Matroska ファイル (*.mkv)</translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation>エクスポートに失敗しました: %1</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::DebugPanel</name>
    <message>
        <source>Backward</source>
        <translation>逆方向</translation>
    </message>
    <message>
        <source>CH Mode</source>
        <translation>CHモード</translation>
    </message>
    <message>
        <source>Debug Panel</source>
        <translation>デバッグパネル</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>順方向</translation>
    </message>
    <message>
        <source>Global Time</source>
        <translation>全体時刻</translation>
    </message>
    <message>
        <source>Multi Channel</source>
        <translation>マルチチャンネル</translation>
    </message>
    <message>
        <source>Play Direction</source>
        <translation>再生方向</translation>
    </message>
    <message>
        <source>Play Speed</source>
        <translation>再生速度</translation>
    </message>
    <message>
        <source>Single Channel</source>
        <translation>シングルチャンネル</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportRangeDialog</name>
    <message>
        <source>* In case there are Audio Data in Recording file </source>
        <translation>* 録画ファイルに音声データがある場合 </translation>
    </message>
    <message>
        <source>* Real-time playback: play without skipping a section not recorded</source>
        <translation>* リアルタイム再生: 録画されていない区間を飛ばさずに再生</translation>
    </message>
    <message>
        <source>AVI Export</source>
        <translation>AVIエクスポート</translation>
    </message>
    <message>
        <source>AVI Save Time</source>
        <translation>AVI保存時間</translation>
    </message>
    <message>
        <source>Including Audio Data</source>
        <translation>音声データを含む</translation>
    </message>
    <message>
        <source>Recording Info. (Time)</source>
        <translation>録画情報 (時間)</translation>
    </message>
    <message>
        <source>Evidence export (MKV): the original pictures without re-encoding, the date and time and POS as subtitles</source>
        <translation>証拠用エクスポート (MKV): 再エンコードなしの元の映像、日時と POS は字幕として</translation>
    </message>
    <message>
        <source>* A hash manifest (.sha256, .frames.csv) is written beside every export</source>
        <translation>* すべてのエクスポートの横にハッシュ一覧 (.sha256, .frames.csv) を書き出します</translation>
    </message>
    <message>
        <source>Real-time playback (Motion / Sensor recorded files only)</source>
        <translation>リアルタイム再生(モーション / センサー録画ファイルのみ)</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::MainWindow</name>
    <message>
        <source>An export is running.
Cancel it and close, keeping the part written so far?
(No: the export goes on.)</source>
        <translation>エクスポート中です。
中止して終了しますか? それまでに書き込んだ部分は残ります。
(いいえ: エクスポートを続けます。)</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全画面表示</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PasswordDialog</name>
    <message>
        <source>Save password</source>
        <translation>パスワードを保存</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PlayerSession</name>
    <message>
        <source>Backup files found: %1</source>
        <translation>見つかったバックアップファイル: %1</translation>
    </message>
    <message>
        <source>Folders searched: %1</source>
        <translation>検索したフォルダー: %1</translation>
    </message>
    <message>
        <source>No backups were found in %1.</source>
        <translation>%1 にバックアップが見つかりませんでした。</translation>
    </message>
</context>
</TS>
