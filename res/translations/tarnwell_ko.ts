<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Ok</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Program Information</source>
        <translation>프로그램 정보</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>Single channel</source>
        <translation>단일 채널</translation>
    </message>
    <message>
        <source>Multi channel</source>
        <translation>다중 채널</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Backups by date and hour</source>
        <translation>날짜 및 시간별 백업</translation>
    </message>
    <message>
        <source>Backup files</source>
        <translation>백업 파일</translation>
    </message>
    <message>
        <source>Play / Pause</source>
        <translation>재생 / 일시 정지</translation>
    </message>
    <message>
        <source>One frame forward</source>
        <translation>한 프레임 앞으로</translation>
    </message>
    <message>
        <source>One frame backward</source>
        <translation>한 프레임 뒤로</translation>
    </message>
    <message>
        <source>Play forward</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Play backward</source>
        <translation>역재생</translation>
    </message>
    <message>
        <source>Faster / slower</source>
        <translation>빠르게 / 느리게</translation>
    </message>
    <message>
        <source>Mute (single channel)</source>
        <translation>음소거(단일 채널)</translation>
    </message>
    <message>
        <source>1, 4, 9 or 16 cells</source>
        <translation>1, 4, 9, 16 분할</translation>
    </message>
    <message>
        <source>Next / previous cells</source>
        <translation>다음 / 이전 채널</translation>
    </message>
    <message>
        <source>Search for backups</source>
        <translation>백업 검색</translation>
    </message>
    <message>
        <source>Repeat the last search</source>
        <translation>마지막 검색 다시 하기</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>전체 화면 끝내기</translation>
    </message>
    <message>
        <source>This list</source>
        <translation>이 목록</translation>
    </message>
    <message>
        <source>Click a cell: select it (its sound is heard)</source>
        <translation>화면 클릭: 선택(그 화면의 소리가 들림)</translation>
    </message>
    <message>
        <source>Double-click a cell: that cell alone, and back</source>
        <translation>화면 더블 클릭: 그 화면만 보기, 다시 하면 원래대로</translation>
    </message>
    <message>
        <source>Double-click an hour or a file: play it</source>
        <translation>시간이나 파일 더블 클릭: 재생</translation>
    </message>
    <message>
        <source>Right-click a cell: full screen</source>
        <translation>화면 오른쪽 클릭: 전체 화면</translation>
    </message>
    <message>
        <source>Zoom on: wheel zooms in and out, drag moves the picture</source>
        <translation>줌 켜짐: 휠로 확대/축소, 끌어서 영상 이동</translation>
    </message>
    <message>
        <source>Keyboard and mouse</source>
        <translation>키보드와 마우스</translation>
    </message>
    <message>
        <source>The multi-channel mode closes the file playing. Switch?</source>
        <translation>멀티 채널 모드로 바꾸면 재생 중인 파일을 닫습니다. 바꾸시겠습니까?</translation>
    </message>
    <message>
        <source>The single-channel mode closes the channels playing (%1). Switch?</source>
        <translation>단일 채널 모드로 바꾸면 재생 중인 채널(%1)을 닫습니다. 바꾸시겠습니까?</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Input file password</source>
        <translation>파일 비밀번호 입력</translation>
    </message>
    <message>
        <source>Password :</source>
        <translation>비밀번호 :</translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation>이 파일은 비밀번호가 필요합니다.</translation>
    </message>
</context>
<context>
    <name>PlayOptionsDialog</name>
    <message>
        <source>Option</source>
        <translation>옵션</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Print the original ratio</source>
        <translation>원본 비율로 인쇄</translation>
    </message>
    <message>
        <source>Show Image Info on Snapshot</source>
        <translation>스냅샷에 이미지 정보 표시</translation>
    </message>
    <message>
        <source>Show POS Data on video channel</source>
        <translation>영상 채널에 POS 데이터 표시</translation>
    </message>
    <message>
        <source>Use Deinterlace</source>
        <translation>디인터레이스 사용</translation>
    </message>
    <message>
        <source>Use original screen ratio</source>
        <translation>원본 화면 비율 사용</translation>
    </message>
</context>
<context>
    <name>SearchOptionsDialog</name>
    <message>
        <source>* Folder search can only retrieve a parent folder in the &quot;&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation>* 폴더 검색: &quot;&lt;날짜 폴더&gt;/*.ssf&quot;가 들어 있는 상위 폴더만 찾을 수 있습니다.</translation>
    </message>
    <message>
        <source>Drive Search</source>
        <translation>드라이브 검색</translation>
    </message>
    <message>
        <source>Folder Search</source>
        <translation>폴더 검색</translation>
    </message>
    <message>
        <source>Search Option</source>
        <translation>검색 옵션</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>폴더 선택</translation>
    </message>
    <message>
        <source>Select search folder</source>
        <translation>검색할 폴더 선택</translation>
    </message>
    <message>
        <source>* Drive Search: searches only folders laid out as &quot;&lt;drive&gt;/xxx/&lt;date folder&gt;/*.ssf&quot;.</source>
        <translation>* 드라이브 검색: &quot;&lt;드라이브&gt;/xxx/&lt;날짜 폴더&gt;/*.ssf&quot; 형태의 폴더만 검색합니다.</translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>%1: no such file or folder</source>
        <translation>%1: 파일이나 폴더가 없습니다</translation>
    </message>
    <message>
        <source>%1: not a backup file (*.ssf)</source>
        <translation>%1: 백업 파일(*.ssf)이 아닙니다</translation>
    </message>
    <message>
        <source>A backup file (.ssf) to play in single-channel mode, or a folder to search for backups.</source>
        <translation>단일 채널 모드로 재생할 백업 파일(.ssf) 또는 백업을 검색할 폴더.</translation>
    </message>
    <message>
        <source>Camera Number :  </source>
        <translation>카메라 번호 :  </translation>
    </message>
    <message>
        <source>Camera Title :  </source>
        <translation>카메라 이름 :  </translation>
    </message>
    <message>
        <source>Channel Logo should be 24 bit and 320 * 240 image.</source>
        <translation>채널 로고는 24비트 320 * 240 이미지여야 합니다.</translation>
    </message>
    <message>
        <source>Folder to search: %1</source>
        <translation>검색할 폴더: %1</translation>
    </message>
    <message>
        <source>Image loading failure</source>
        <translation>이미지를 불러오지 못했습니다</translation>
    </message>
    <message>
        <source>Plays the backups of CCTV video recorders (.ssf files).</source>
        <translation>CCTV 영상 녹화기의 백업(.ssf 파일)을 재생합니다.</translation>
    </message>
    <message>
        <source>Print Logo should be 640 width image.</source>
        <translation>인쇄 로고는 너비 640의 이미지여야 합니다.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>준비됨</translation>
    </message>
    <message>
        <source>Save Date  :  </source>
        <translation>저장 날짜  :  </translation>
    </message>
    <message>
        <source>Save Time  :  </source>
        <translation>저장 시간  :  </translation>
    </message>
    <message>
        <source>Single-channel file: %1</source>
        <translation>단일 채널 파일: %1</translation>
    </message>
    <message>
        <source>Tarnwell</source>
        <translation>Tarnwell</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation>설정 파일 %1을(를) 읽을 수 없습니다. Tarnwell은 기본 설정으로 실행되며, 변경 사항은 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written. Changes are kept only until Tarnwell ends.</source>
        <translation>설정 파일 %1에 쓸 수 없습니다. 변경 사항은 Tarnwell을 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and is left as it is. Tarnwell runs on its default settings, and changes are kept only until it ends.</source>
        <translation>설정 파일 %1이(가) 손상되어 그대로 둡니다. Tarnwell은 기본 설정으로 실행되며, 변경 사항은 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>Times New Roman</source>
        <translation>Noto Serif CJK KR</translation>
    </message>
    <message>
        <source>[ Image Information  ]</source>
        <translation>[ 이미지 정보  ]</translation>
    </message>
    <message>
        <source>give one file or folder</source>
        <translation>파일이나 폴더를 하나만 지정하십시오</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>알 수 없는 옵션 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>자세한 내용은 &apos;%1 --help&apos;를 실행하십시오.</translation>
    </message>
    <message>
        <source>no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (tarnwell-cli works without one)</source>
        <translation>열 디스플레이가 없습니다: DISPLAY와 WAYLAND_DISPLAY가 모두 설정되지 않았습니다 (tarnwell-cli는 디스플레이 없이 동작합니다)</translation>
    </message>
    <message>
        <source>The hash manifest could not be written: %1</source>
        <translation>해시 매니페스트를 쓸 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>avi</name>
    <message>
        <source>%1 video cannot be copied into Matroska</source>
        <translation>%1 영상은 Matroska로 복사할 수 없습니다</translation>
    </message>
    <message>
        <source>AVI conversion was canceled.</source>
        <translation>AVI 변환이 취소되었습니다.</translation>
    </message>
    <message>
        <source>Convert Complete!</source>
        <translation>변환이 완료되었습니다!</translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation>파일 읽기 오류 2</translation>
    </message>
    <message>
        <source>The export was canceled.</source>
        <translation>내보내기가 취소되었습니다.</translation>
    </message>
    <message>
        <source>This file is not original AVI File</source>
        <translation>이 파일은 원본 AVI 파일이 아닙니다</translation>
    </message>
    <message>
        <source>This file is original AVI File</source>
        <translation>이 파일은 원본 AVI 파일입니다</translation>
    </message>
    <message>
        <source>This file requires a password.</source>
        <translation>이 파일은 비밀번호가 필요합니다.</translation>
    </message>
    <message>
        <source>Verify Watermark</source>
        <translation>워터마크 확인</translation>
    </message>
    <message>
        <source>Water Marking...</source>
        <translation>워터마크를 넣는 중...</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1을(를) 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1을(를) 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>cannot rename the finished file to %1; it was left as %2</source>
        <translation>완성된 파일의 이름을 %1(으)로 바꿀 수 없어 %2(으)로 남겨 두었습니다</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1에 쓸 수 없습니다: %2</translation>
    </message>
    <message>
        <source>file %1</source>
        <translation>파일 %1</translation>
    </message>
    <message>
        <source>no key frame inside the range</source>
        <translation>범위 안에 키 프레임이 없습니다</translation>
    </message>
    <message>
        <source>no picture could be exported</source>
        <translation>내보낼 수 있는 영상이 없었습니다</translation>
    </message>
    <message>
        <source>the export was split into %1 files, each within the AVI size limit:</source>
        <translation>내보내기가 AVI 크기 제한에 맞게 %1개의 파일로 나뉘었습니다:</translation>
    </message>
    <message>
        <source>the export would write over %1</source>
        <translation>내보내면 %1을(를) 덮어쓰게 됩니다</translation>
    </message>
    <message>
        <source>the first key frame carries no stream headers</source>
        <translation>첫 키 프레임에 스트림 헤더가 없습니다</translation>
    </message>
    <message>
        <source>the range goes on past the last file that could be added (%1); the file holds the export up to there</source>
        <translation>범위가 추가할 수 있었던 마지막 파일 너머까지 이어집니다(%1). 파일에는 거기까지 내보낸 내용이 들어 있습니다</translation>
    </message>
    <message>
        <source>the recording cannot be read past %1; the file holds the export up to there</source>
        <translation>녹화를 %1 이후로 읽을 수 없습니다. 파일에는 거기까지 내보낸 내용이 들어 있습니다</translation>
    </message>
    <message>
        <source>the video encoder cannot be set up</source>
        <translation>영상 인코더를 준비할 수 없습니다</translation>
    </message>
    <message>
        <source>the video stream cannot be decoded</source>
        <translation>영상 스트림을 디코딩할 수 없습니다</translation>
    </message>
</context>
<context>
    <name>controls</name>
    <message>
        <source>00 Min.</source>
        <translation>00 분</translation>
    </message>
    <message>
        <source>59 Min.</source>
        <translation>59 분</translation>
    </message>
    <message>
        <source>Search position</source>
        <translation>검색 위치</translation>
    </message>
</context>
<context>
    <name>media</name>
    <message>
        <source>%1 BMP 화일이 아닙니다.</source>
        <translation>%1 BMP 파일이 아닙니다.</translation>
    </message>
    <message>
        <source>%1 BMPHEADER 를 읽을수 없습니다!</source>
        <translation>%1 BMP 헤더를 읽을 수 없습니다!</translation>
    </message>
    <message>
        <source>%1 메모리가 부족합니다.</source>
        <translation>%1 메모리가 부족합니다.</translation>
    </message>
    <message>
        <source>%1 화일을 읽을수 없습니다.</source>
        <translation>%1 파일을 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>%1 화일이 없습니다</source>
        <translation>%1 파일이 없습니다</translation>
    </message>
    <message>
        <source>JPEG decoder could not be created</source>
        <translation>JPEG 디코더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>empty frame</source>
        <translation>빈 프레임</translation>
    </message>
    <message>
        <source>not a YCbCr JPEG image</source>
        <translation>YCbCr JPEG 이미지가 아닙니다</translation>
    </message>
    <message>
        <source>picture larger than 4096 x 4096</source>
        <translation>4096 x 4096보다 큰 영상</translation>
    </message>
    <message>
        <source>unsupported chroma layout</source>
        <translation>지원하지 않는 색차 배치</translation>
    </message>
</context>
<context>
    <name>playback</name>
    <message>
        <source>End of File</source>
        <translation>파일의 끝</translation>
    </message>
    <message>
        <source>File Open Failure</source>
        <translation>파일 열기 실패</translation>
    </message>
    <message>
        <source>First of File</source>
        <translation>파일의 처음</translation>
    </message>
    <message>
        <source>Password is incorrect</source>
        <translation>비밀번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>Stream is corrupted, or password is incorrect.</source>
        <translation>스트림이 손상되었거나 비밀번호가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation>[녹화 데이터 없음]</translation>
    </message>
</context>
<context>
    <name>render</name>
    <message>
        <source>Video Stream has some problem. It&apos;s not decoded.</source>
        <translation>비디오 스트림에 문제가 있습니다. 디코딩할 수 없습니다.</translation>
    </message>
    <message>
        <source>[No Recorded Data]</source>
        <translation>[녹화 데이터 없음]</translation>
    </message>
</context>
<context>
    <name>snapshot</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 이(가) 이미 있습니다.
바꾸시겠습니까?</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>모든 파일 (*.*)</translation>
    </message>
    <message>
        <source>Cannot save still image!</source>
        <translation>정지 영상을 저장할 수 없습니다!</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>이미지 저장</translation>
    </message>
    <message>
        <source>The channel has shown no picture yet.</source>
        <translation>이 채널에는 아직 영상이 표시되지 않았습니다.</translation>
    </message>
    <message>
        <source> File Name : %1</source>
        <translation> 파일 이름 : %1</translation>
    </message>
    <message>
        <source> Channel Title : %1</source>
        <translation> 채널 이름 : %1</translation>
    </message>
    <message>
        <source> Date/Time : %1</source>
        <translation> 날짜/시간 : %1</translation>
    </message>
</context>
<context>
    <name>ssf</name>
    <message>
        <source>Data</source>
        <translation>데이터</translation>
    </message>
    <message>
        <source>File Reading Error 1</source>
        <translation>파일 읽기 오류 1</translation>
    </message>
    <message>
        <source>File Reading Error 2</source>
        <translation>파일 읽기 오류 2</translation>
    </message>
    <message>
        <source>File could not be opened.
 File is being used by other application !</source>
        <translation>파일을 열 수 없습니다.
 다른 응용 프로그램이 파일을 사용하고 있습니다!</translation>
    </message>
    <message>
        <source>File header corrupted
</source>
        <translation>파일 헤더가 손상되었습니다
</translation>
    </message>
    <message>
        <source>File not found !</source>
        <translation>파일을 찾을 수 없습니다!</translation>
    </message>
    <message>
        <source>File opening failure !</source>
        <translation>파일 열기 실패!</translation>
    </message>
    <message>
        <source>Password is incorrect. Please try again after checking the password.</source>
        <translation>비밀번호가 올바르지 않습니다. 비밀번호를 확인한 후 다시 시도하십시오.</translation>
    </message>
</context>
<context>
    <name>strings</name>
    <message>
        <source>1 Screen</source>
        <translation>1 화면</translation>
    </message>
    <message>
        <source>16 Screens</source>
        <translation>16 화면</translation>
    </message>
    <message>
        <source>25 Screens</source>
        <translation>25 화면</translation>
    </message>
    <message>
        <source>4 Screens</source>
        <translation>4 화면</translation>
    </message>
    <message>
        <source>9 Screens</source>
        <translation>9 화면</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>AVI 변환</translation>
    </message>
    <message>
        <source>All Drive</source>
        <translation>모든 드라이브</translation>
    </message>
    <message>
        <source>Could not start page (printing)</source>
        <translation>페이지를 시작할 수 없습니다(인쇄)</translation>
    </message>
    <message>
        <source>Digital Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Drag the file in full screen mode is not supported.</source>
        <translation>전체 화면 모드에서는 파일을 끌어다 놓을 수 없습니다.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>빨리 감기</translation>
    </message>
    <message>
        <source>Fast Reverse</source>
        <translation>빨리 되감기</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>File header corrupted</source>
        <translation>파일 헤더가 손상되었습니다</translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation>끝으로</translation>
    </message>
    <message>
        <source>Go to Start</source>
        <translation>처음으로</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>최대화</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>Open(Search)</source>
        <translation>열기(검색)</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>옵션</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시 정지</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Play Speed Control</source>
        <translation>재생 속도 조절</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>Reverse Play</source>
        <translation>역재생</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>이미지 저장</translation>
    </message>
    <message>
        <source>Save only the zoomed part of the picture?</source>
        <translation>확대된 부분만 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation>한 프레임 뒤로</translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation>한 프레임 앞으로</translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation>음량 조절</translation>
    </message>
    <message>
        <source>Watermark Check</source>
        <translation>워터마크 확인</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::AviExportController</name>
    <message>
        <source>The part written until then is kept:</source>
        <translation>그때까지 기록된 부분은 남겨 두었습니다:</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 이(가) 이미 있습니다.
바꾸시겠습니까?</translation>
    </message>
    <message>
        <source>AVI File (*.avi)</source>
        <translation>AVI 파일 (*.avi)</translation>
    </message>
    <message>
        <source>Cannot AVI Converting!</source>
        <translation>AVI 변환을 할 수 없습니다!</translation>
    </message>
    <message>
        <source>Open the folder?</source>
        <translation>폴더를 여시겠습니까?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>다른 이름으로 저장</translation>
    </message>
    <message>
        <source>The AVI conversion failed: %1</source>
        <translation>AVI 변환에 실패했습니다: %1</translation>
    </message>
    <message>
        <source>Matroska File (*.mkv)</source>
        <translation>Matroska 파일 (*.mkv)</translation>
    </message>
    <message>
        <source>The export failed: %1</source>
        <translation>내보내기에 실패했습니다: %1</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::DebugPanel</name>
    <message>
        <source>Backward</source>
        <translation>역방향</translation>
    </message>
    <message>
        <source>CH Mode</source>
        <translation>CH 모드</translation>
    </message>
    <message>
        <source>Debug Panel</source>
        <translation>디버그 패널</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>정방향</translation>
    </message>
    <message>
        <source>Global Time</source>
        <translation>전체 시간</translation>
    </message>
    <message>
        <source>Multi Channel</source>
        <translation>멀티 채널</translation>
    </message>
    <message>
        <source>Play Direction</source>
        <translation>재생 방향</translation>
    </message>
    <message>
        <source>Play Speed</source>
        <translation>재생 속도</translation>
    </message>
    <message>
        <source>Single Channel</source>
        <translation>단일 채널</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::ExportRangeDialog</name>
    <message>
        <source>* In case there are Audio Data in Recording file </source>
        <translation>* 녹화 파일에 오디오 데이터가 있는 경우 </translation>
    </message>
    <message>
        <source>* Real-time playback: play without skipping a section not recorded</source>
        <translation>* 실시간 재생: 녹화되지 않은 구간을 건너뛰지 않고 재생</translation>
    </message>
    <message>
        <source>AVI Export</source>
        <translation>AVI 내보내기</translation>
    </message>
    <message>
        <source>AVI Save Time</source>
        <translation>AVI 저장 시간</translation>
    </message>
    <message>
        <source>Including Audio Data</source>
        <translation>오디오 데이터 포함</translation>
    </message>
    <message>
        <source>Recording Info. (Time)</source>
        <translation>녹화 정보 (시간)</translation>
    </message>
    <message>
        <source>Evidence export (MKV): the original pictures without re-encoding, the date and time and POS as subtitles</source>
        <translation>증거용 내보내기 (MKV): 재인코딩 없는 원본 영상, 날짜와 시간 및 POS는 자막으로</translation>
    </message>
    <message>
        <source>* A hash manifest (.sha256, .frames.csv) is written beside every export</source>
        <translation>* 모든 내보내기 옆에 해시 목록 (.sha256, .frames.csv)을 기록합니다</translation>
    </message>
    <message>
        <source>Real-time playback (Motion / Sensor recorded files only)</source>
        <translation>실시간 재생(모션 / 센서 녹화 파일만)</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::MainWindow</name>
    <message>
        <source>An export is running.
Cancel it and close, keeping the part written so far?
(No: the export goes on.)</source>
        <translation>내보내기가 진행 중입니다.
중지하고 종료하시겠습니까? 그때까지 기록된 부분은 남습니다.
(아니요: 내보내기를 계속합니다.)</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>전체 화면</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PasswordDialog</name>
    <message>
        <source>Save password</source>
        <translation>비밀번호 저장</translation>
    </message>
</context>
<context>
    <name>tarnwell::app::PlayerSession</name>
    <message>
        <source>Backup files found: %1</source>
        <translation>찾은 백업 파일: %1</translation>
    </message>
    <message>
        <source>Folders searched: %1</source>
        <translation>검색한 폴더: %1</translation>
    </message>
    <message>
        <source>No backups were found in %1.</source>
        <translation>%1에서 백업을 찾지 못했습니다.</translation>
    </message>
</context>
</TS>
