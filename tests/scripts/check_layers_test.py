#!/usr/bin/env python3
"""The layer check on small trees: a clean one passes, each kind of upward
crossing is named by file and line."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")

STYLE = """# House rules

## Rooms
| Room | Builds on |
|---|---|
| `base` | |
| `lib/core` | `base` |
| `lib/gui` | `lib/core` |
| `app` | `lib/gui` |

More text.
"""


def write(tree, path, text):
    full = os.path.join(tree, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def run_check(tree):
    done = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="layers")
        write(self.tree, "STYLE.md", STYLE)
        write(self.tree, "base/Text.h", "#pragma once\n#include <string>\n")
        write(self.tree, "lib/core/List.h", '#pragma once\n#include "base/Text.h"\n')
        write(self.tree, "lib/gui/Window.cpp", '#include "lib/gui/Window.h"\n#include "lib/core/List.h"\n')
        write(self.tree, "app/Main.cpp", '#include "lib/gui/Window.h"\n#include "base/Text.h"\n#include "Local.h"\n')
        write(self.tree, "lib/CMakeLists.txt",
              "add_library(core STATIC core/List.cpp)\ntarget_link_libraries(core PUBLIC base_lib)\n"
              "add_library(gui STATIC gui/Window.cpp)\ntarget_link_libraries(gui PUBLIC core user32)\n")
        write(self.tree, "base/CMakeLists.txt", "add_library(base_lib STATIC Text.cpp)\n")
        write(self.tree, "tests/app/MainTest.cpp", '#include "app/Main.h"\n#include "tests/support/Pump.h"\n')

    def test_a_tree_that_only_builds_downward_passes(self):
        self.assertEqual(run_check(self.tree), (0, []))

    def test_each_upward_crossing_is_named_by_file_and_line(self):
        cases = [
            ("lib/core/List.cpp", '#include "lib/core/List.h"\n\n#include "lib/gui/Window.h"\n',
             "lib/core/List.cpp:3: lib/core includes lib/gui/Window.h (room lib/gui), which it does not build on"),
            ("base/Text.cpp", '#include "app/Main.h"\n',
             "base/Text.cpp:1: base includes app/Main.h (room app), which it does not build on"),
            ("app/Demo.cpp", '#include "tests/support/Pump.h"\n',
             "app/Demo.cpp:1: app includes tests/support/Pump.h, which belongs to no room"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                write(self.tree, path, text)
                code, lines = run_check(self.tree)
                os.remove(os.path.join(self.tree, path))
                self.assertEqual(code, 1)
                self.assertEqual(lines[0], expected)
                self.assertEqual(len(lines), 2)  # the crossing and the summary

    def test_a_link_or_a_source_from_above_is_named(self):
        write(self.tree, "base/CMakeLists.txt",
              "add_library(base_lib STATIC Text.cpp)\n\ntarget_link_libraries(base_lib\n  PUBLIC gui)\n"
              "add_executable(tool ${CMAKE_SOURCE_DIR}/tests/app/MainTest.cpp)\n")
        code, lines = run_check(self.tree)
        self.assertEqual(code, 1)
        self.assertEqual(lines[:2], [
            "base/CMakeLists.txt:3: base links gui (room lib/gui), which it does not build on",
            "base/CMakeLists.txt:5: base compiles tests/app/MainTest.cpp, which belongs to no room",
        ])

    def test_a_target_that_spans_two_rooms_is_named(self):
        write(self.tree, "lib/CMakeLists.txt",
              "add_library(core STATIC core/List.cpp)\ntarget_link_libraries(core PUBLIC base_lib)\n"
              "target_sources(core PRIVATE\n  gui/Window.cpp)\n")
        code, lines = run_check(self.tree)
        self.assertEqual(code, 1)
        self.assertEqual(lines[0], "lib/CMakeLists.txt:3: target core compiles gui/Window.cpp (room lib/gui) "
                                   "beside files of room lib/core")

    def test_an_upward_include_between_two_skin_rooms_is_named(self):
        # The project's own table: the skin's data reaching up to the hooks.
        shutil.copy(os.path.join(ROOT, "STYLE.md"), os.path.join(self.tree, "STYLE.md"))
        write(self.tree, "skin/data/sSkinManager.cpp",
              '#include "skin/data/sSkinManager.h"\n#include "skin/hooks/sSkinMenus.h"\n')
        write(self.tree, "skin/hooks/sSkinMenus.cpp", '#include "skin/hooks/sSkinMenus.h"\n#include "skin/data/sSkinManager.h"\n')
        code, lines = run_check(self.tree)
        self.assertEqual(code, 1)
        self.assertEqual(lines[0], "skin/data/sSkinManager.cpp:2: skin/data includes skin/hooks/sSkinMenus.h "
                                   "(room skin/hooks), which it does not build on")
        self.assertEqual(len(lines), 2)

    def test_a_table_naming_an_unknown_room_is_refused(self):
        write(self.tree, "STYLE.md", STYLE.replace("| `app` | `lib/gui` |", "| `app` | `lib/gfx` |"))
        done = subprocess.run([sys.executable, CHECK, self.tree], capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("app builds on lib/gfx, which is not a room", done.stderr)


if __name__ == "__main__":
    unittest.main()
