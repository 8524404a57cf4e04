#!/usr/bin/env python3
"""Checks the include layering of the source tree.

Folders under src/ are layered platform < ssf < media < export < investigation < playback <
base < render < controls < app: a file includes headers of its own folder and of lower ones only. Inside one
folder, its subfolders (app/main_view, app/main_window, ...) include each other without a
cycle: when main_window includes main_view, nothing in main_view includes main_window (an
interface the upper one implements lives in the lower one). The engine folders (platform, ssf,
media, export, investigation) also stay free of Qt Widgets: no header of QtWidgets, QtOpenGLWidgets,
QtPrintSupport or QtMultimediaWidgets, by module path (<QtWidgets/...>) or by class name
(<QWidget>, <QPrinter>, ...).

Usage: check_layering.py [--root DIR] [FILE...]
  Checks every C/C++ file under the layered folders of DIR/src (DIR defaults to the checkout
  this script lives in), or only the FILEs given (cycles are then looked for among those files
  only). Prints file:line and the reason for each
  violation; exits 1 when there is any, 0 when there is none, 2 on a usage error.
"""

import argparse
import glob
import os
import re
import sys

LAYERS = {
    "platform": 0,
    "ssf": 1,
    "media": 2,
    "export": 3,
    "investigation": 4,
    "playback": 5,
    "base": 6,
    "render": 7,
    "controls": 8,
    "app": 9,
}
ENGINE = {"platform", "ssf", "media", "export", "investigation"}
ORDER = "platform < ssf < media < export < investigation < playback < base < render < controls < app"
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")

WIDGET_MODULES = ("QtWidgets", "QtOpenGLWidgets", "QtPrintSupport", "QtMultimediaWidgets")
# Used as they are when no Qt headers are installed; otherwise joined by every class header the
# installed widget modules hold.
KNOWN_WIDGET_HEADERS = {
    "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAbstractSlider",
    "QApplication", "QBoxLayout", "QButtonGroup", "QCheckBox", "QColorDialog", "QComboBox",
    "QDesktopWidget", "QDial", "QDialog", "QDialogButtonBox", "QDockWidget", "QFileDialog",
    "QFontDialog", "QFormLayout", "QFrame", "QGraphicsItem", "QGraphicsScene", "QGraphicsView",
    "QGridLayout", "QGroupBox", "QHBoxLayout", "QHeaderView", "QInputDialog", "QLabel",
    "QLayout", "QLineEdit", "QListView", "QListWidget", "QMainWindow", "QMenu", "QMenuBar",
    "QMessageBox", "QOpenGLWidget", "QPageSetupDialog", "QPlainTextEdit", "QPrintDialog",
    "QPrintEngine", "QPrintPreviewDialog", "QPrintPreviewWidget", "QPrinter", "QPrinterInfo",
    "QProgressBar", "QProgressDialog", "QPushButton", "QRadioButton", "QScrollArea",
    "QScrollBar", "QSizePolicy", "QSlider", "QSpinBox", "QSplitter", "QStackedWidget",
    "QStatusBar", "QStyle", "QStyleOption", "QSystemTrayIcon", "QTabBar", "QTabWidget",
    "QTableView", "QTableWidget", "QTextEdit", "QToolBar", "QToolButton", "QToolTip",
    "QTreeView", "QTreeWidget", "QVBoxLayout", "QVideoWidget", "QWidget", "QWizard",
}

INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*([<"])([^>"]+)[>"]')
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)


def qt_header_dirs():
    found = []
    for pattern in ("/usr/include/*/qt6", "/usr/include/qt6", "/usr/local/include/qt6"):
        found.extend(d for d in glob.glob(pattern) if os.path.isdir(d))
    extra = os.environ.get("QT_INSTALL_HEADERS")
    if extra and os.path.isdir(extra):
        found.append(extra)
    return found


def widget_headers():
    """Header name (without a module path) -> the widget module that alone provides it."""
    names = {n: "a Qt widget module" for n in KNOWN_WIDGET_HEADERS}
    names.update({n.lower() + ".h": "a Qt widget module" for n in KNOWN_WIDGET_HEADERS})
    for base in qt_header_dirs():
        widget, other = {}, set()
        for module in os.listdir(base):
            path = os.path.join(base, module)
            if not module.startswith("Qt") or not os.path.isdir(path):
                continue
            for e in os.listdir(path):
                if not os.path.isfile(os.path.join(path, e)):
                    continue
                if module in WIDGET_MODULES:
                    widget[e] = module
                else:
                    other.add(e)
        # A few headers moved from QtWidgets to QtGui in Qt 6 and are in both; those are fine.
        names.update({n: m for n, m in widget.items() if n not in other})
    return names


def strip_comments(text):
    """The text without comments, line numbers kept."""
    text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def layer_of(path, src):
    """The top folder under src/ that path lies in, or None."""
    rel = os.path.relpath(path, src)
    if rel.startswith(".."):
        return None
    return rel.split(os.sep)[0] if os.sep in rel else None


def subfolder_of(path, src):
    """(folder, subfolder) for a file two or more levels under src/, else None."""
    parts = os.path.relpath(path, src).split(os.sep)
    return (parts[0], parts[1]) if len(parts) > 2 else None


def check_file(path, root, widgets, edges):
    """Violations in one file; records its includes between subfolders of one folder in edges:
    (folder, from, to) -> the first "file:line" that includes across."""
    src = os.path.join(root, "src")
    own = layer_of(path, src)
    if own not in LAYERS:
        return []
    problems = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = strip_comments(f.read())
    except OSError as e:
        return [f"{os.path.relpath(path, root)}:0: cannot be read ({e.strerror})"]
    where = os.path.relpath(path, root)
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        quote, name = m.groups()
        shown = f"<{name}>" if quote == "<" else f'"{name}"'
        first = name.split("/")[0]

        if own in ENGINE and (first in WIDGET_MODULES or name in widgets):
            module = first if first in WIDGET_MODULES else widgets[name]
            problems.append(f"{where}:{number}: includes {shown}, a header of {module}; "
                            f"src/{own} stays free of Qt Widgets")
            continue

        # Where the header is in this tree: next to the file, or written from src/.
        target = None
        if quote == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if os.path.isfile(beside):
                target = beside
        if target is None and (first in LAYERS or os.path.isfile(os.path.join(src, name))):
            target = os.path.normpath(os.path.join(src, name))
        if target is None:
            for outside in ("tools", "tests", "bench", "fuzz"):
                if os.path.isfile(os.path.join(root, outside, name)):
                    problems.append(f"{where}:{number}: includes {shown} from {outside}/; "
                                    f"src/{own} includes only headers under src/")
                    break
            continue
        theirs = layer_of(target, src)
        mine, other = subfolder_of(path, src), subfolder_of(target, src)
        if mine and other and mine[0] == other[0] and mine[1] != other[1]:
            edges.setdefault((mine[0], mine[1], other[1]), f"{where}:{number}")
        if theirs is None:
            problems.append(f"{where}:{number}: includes {shown}, outside src/; "
                            f"src/{own} includes only headers under src/")
        elif theirs not in LAYERS:
            problems.append(f"{where}:{number}: includes {shown} from src/{theirs}, "
                            f"a folder outside the layering {ORDER}")
        elif LAYERS[theirs] > LAYERS[own]:
            problems.append(f"{where}:{number}: includes {shown} from src/{theirs}, "
                            f"which is above src/{own} ({ORDER})")
    return problems


# Folders whose subfolders still include each other both ways. src/export's avi, matroska,
# manifest and overlay are the sources of one library, grouped by what they hold; untangling them
# is work still to do, and until then the cycle rule leaves them out.
CYCLES_ALLOWED = {"export"}


def cycle_problems(edges):
    """One line per include between subfolders of one folder that closes a cycle: the included
    subfolder includes the including one back, directly or through others of that folder."""
    graph = {}
    edges = {k: v for k, v in edges.items() if k[0] not in CYCLES_ALLOWED}
    for folder, a, b in edges:
        graph.setdefault((folder, a), set()).add((folder, b))

    def reaches(start, goal):
        seen, todo = set(), [start]
        while todo:
            node = todo.pop()
            if node == goal:
                return True
            if node not in seen:
                seen.add(node)
                todo.extend(graph.get(node, ()))
        return False

    problems = []
    for (folder, a, b), where in sorted(edges.items()):
        if reaches((folder, b), (folder, a)):
            problems.append(f"{where}: src/{folder}/{a} includes src/{folder}/{b}, which "
                            f"includes src/{folder}/{a} back; the subfolders of src/{folder} "
                            "form no cycle")
    return problems


def all_files(root):
    src = os.path.join(root, "src")
    for layer in sorted(LAYERS):
        for folder, dirs, files in os.walk(os.path.join(src, layer)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(
        description="Checks that src/ folders include only their own and lower layers "
        f"({ORDER}), that the subfolders of one folder include each other without a cycle and "
        "that engine folders include no Qt Widgets header.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), help="checkout to check (default: this script's)")
    parser.add_argument("files", nargs="*", help="only these files (default: all under src/)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"check_layering: no src/ folder under {root}", file=sys.stderr)
        return 2

    files = [os.path.abspath(f) for f in args.files] if args.files else list(all_files(root))
    widgets = widget_headers()
    problems, edges = [], {}
    for path in files:
        problems.extend(check_file(path, root, widgets, edges))
    problems.extend(cycle_problems(edges))
    for p in problems:
        print(p)
    if problems:
        print(f"check_layering: {len(problems)} violation(s) in {len(files)} file(s)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
