"""The layering check on small trees of its own: each breaks (or keeps) one rule, and the check
names the file, the include and the rule, or passes.

    check_layering_test.py <check-layering>
"""
import os
import subprocess
import sys
import tempfile

# Headers of the floors the cases include, each where its folder keeps it.
FLOORS = {
    "platform/text/include/text/ascii.h": "",
    "platform/fs/include/fs/path.h": "",
    "platform/ui/include/ui/window.h": "",
    "platform/ui/headless/include/ui_headless/headless.h": "",
    "platform/ui/gtk/include/ui_gtk/desktop.h": "",
    "base/include/base/collection.h": "",
    "base/shell/selector.h": "",
    "app/shell/windows/frame.h": "",
    "testing/include/testing/test_env.h": "",
}

# (what the case shows, the file added, its text, the violation expected or None)
CASES = [
    ("the text floor includes nothing of ours", "platform/text/ascii.cpp",
     '#include "fs/path.h"\n',
     'platform/text/ascii.cpp:1: #include "fs/path.h" (platform/fs): '
     "platform/text may include nothing of ours"),
    ("the GTK toolkit never includes Base", "platform/ui/gtk/page_bridge.cpp",
     '#include "ui/window.h"\n#include "base/collection.h"\n',
     'platform/ui/gtk/page_bridge.cpp:2: #include "base/collection.h" (base): '
     "platform/ui/gtk may include platform/ui,"),
    ("the interfaces do not know their toolkits", "platform/ui/toolkit.cpp",
     '#include "ui_headless/headless.h"\n',
     '#include "ui_headless/headless.h" (platform/ui/headless): platform/ui may include'),
    ("the session never shows a window", "app/session/session.cpp",
     '#include "base/collection.h"\n#include "ui/window.h"\n',
     'app/session/session.cpp:2: #include "ui/window.h" (platform/ui): app/session may'),
    ("GTK reaches the shell only in its desktop folder", "app/shell/windows/frame.cpp",
     '#include "ui_gtk/desktop.h"\n',
     '#include "ui_gtk/desktop.h" (platform/ui/gtk): app/shell may include'),
    ("a folder's own files, found beside or above it", "base/shell/selector.cpp",
     '#include "shell/selector.h"\n#include "selector.h"\n#include "fs/path.h"\n', None),
    ("the desktop folder may use GTK", "app/shell/desktop/start.cpp",
     '#include "ui_gtk/desktop.h"\n#include "shell/windows/frame.h"\n', None),
    ("a test may use the test support and the headless toolkit",
     "platform/ui/dialogs_test.cpp",
     '#include "ui_headless/headless.h"\n#include "testing/test_env.h"\n', None),
]


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def main():
    check = sys.argv[1]
    failures = 0
    for what, path, text, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            write(root, dict(FLOORS, **{path: text}))
            run = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        if expected is None:
            ok = run.returncode == 0
        else:
            ok = run.returncode == 1 and expected in run.stdout
        if not ok:
            failures += 1
            print("FAILED: %s\n  exit %d, output:\n%s" % (what, run.returncode, run.stdout))
    print("some cases failed" if failures else "all cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
