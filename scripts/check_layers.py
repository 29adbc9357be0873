#!/usr/bin/env python3
"""Fails when an include or a link crosses a layer upward.

The rooms and what each builds on come from the table under "Rooms" in
STYLE.md, so the house rules and the check can never tell two stories. A room
may use itself and, transitively, every room it builds on; nothing else. Each
crossing is reported as "file:line: message" and the exit code is 1.

    scripts/check_layers.py [tree]      (default: the repository this script is in)
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TABLE_ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|(.*)\|\s*$")
TARGET_DEF = re.compile(r"\badd_(?:library|executable)\(\s*([A-Za-z0-9_]+)")
TARGET_SOURCES = re.compile(r"\btarget_sources\(\s*([A-Za-z0-9_]+)\s+(?:PRIVATE|PUBLIC)")
LINK = re.compile(r"\btarget_link_libraries\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)
SOURCE_PATH = re.compile(r"\$\{CMAKE_SOURCE_DIR\}/([A-Za-z0-9_./-]+)")


def read_rooms(tree):
    """The table of STYLE.md: room -> the rooms it builds on directly."""
    rooms = {}
    in_table = False
    with open(os.path.join(tree, "STYLE.md"), encoding="utf-8") as style:
        for line in style:
            if line.startswith("| Room") and "Builds on" in line:
                in_table = True
                continue
            if in_table:
                if line.startswith("|--") or line.startswith("| --"):
                    continue
                row = TABLE_ROW.match(line)
                if not row:
                    break
                rooms[row.group(1)] = re.findall(r"`([^`]+)`", row.group(2))
    if not rooms:
        sys.exit("check_layers: STYLE.md has no table headed '| Room | Builds on |'")
    for room, below in rooms.items():
        for name in below:
            if name not in rooms:
                sys.exit(f"check_layers: STYLE.md: {room} builds on {name}, which is not a room")
    return rooms


def reachable(rooms):
    """Each room with every room it may use (itself included)."""
    allowed = {}
    for room in rooms:
        seen, todo = {room}, [room]
        while todo:
            for name in rooms[todo.pop()]:
                if name not in seen:
                    seen.add(name)
                    todo.append(name)
        allowed[room] = seen
    return allowed


def room_of(path, rooms):
    """The deepest room whose folder holds path ('a/b/c.h'), or None."""
    best = None
    for room in rooms:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def product_files(tree, rooms):
    tops = sorted({room.split("/")[0] for room in rooms})
    for top in tops:
        for folder, _, names in os.walk(os.path.join(tree, top)):
            for name in sorted(names):
                path = os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/")
                yield path


def check_includes(tree, rooms, allowed, tops, problems):
    for path in product_files(tree, rooms):
        if not path.endswith(SOURCE_ENDINGS):
            continue
        room = room_of(path, rooms)
        if room is None:
            continue
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                target = found.group(1)
                top = target.split("/")[0]
                if "/" not in target or (top not in tops and top != "tests"):
                    continue  # a file beside this one or a system header
                used = room_of(target, rooms)
                if used is None:
                    problems.append(f"{path}:{number}: {room} includes {target}, which belongs to no room")
                elif used not in allowed[room]:
                    problems.append(
                        f"{path}:{number}: {room} includes {target} (room {used}), which it does not build on")


def cmake_files(tree, rooms):
    for path in product_files(tree, rooms):
        if os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake"):
            yield path


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def target_rooms(texts, rooms, problems):
    """Each target with the room of its source files (None for a target
    without sources, which stands for what it links), and its links. A target
    whose sources lie in several rooms is a problem: each room is a target."""
    owner, links, seen_in = {}, {}, {}

    def add_sources(target, path, text, start):
        folder = os.path.dirname(path)
        words = text[start:text.index(")", start)].split()
        for word in words:
            if "." not in word or word.startswith("$"):
                continue
            room = room_of(os.path.normpath(os.path.join(folder, word)).replace(os.sep, "/"), rooms)
            if owner.get(target) is None:
                owner[target] = room
                seen_in[target] = f"{path}:{line_of(text, start)}"
            elif room != owner[target]:
                problems.append(f"{path}:{line_of(text, start)}: target {target} compiles {word} (room {room}) "
                                f"beside files of room {owner[target]}")
                return

    for path, text in texts.items():
        for found in TARGET_DEF.finditer(text):
            owner.setdefault(found.group(1), None)
            add_sources(found.group(1), path, text, found.end())
    for path, text in texts.items():
        for found in TARGET_SOURCES.finditer(text):
            add_sources(found.group(1), path, text, found.end())
        for found in LINK.finditer(text):
            links.setdefault(found.group(1), []).extend(found.group(2).split())
    return owner, links


def check_links(tree, rooms, allowed, problems):
    texts = {}
    for path in cmake_files(tree, rooms):
        with open(os.path.join(tree, path), encoding="utf-8") as cmake:
            texts[path] = cmake.read()
    owner, links = target_rooms(texts, rooms, problems)

    def used_rooms(target, seen):
        """The rooms a link to target brings in: its own, or through a target without sources."""
        if target not in owner or target in seen:
            return []
        seen.add(target)
        if owner[target] is not None:
            return [(target, owner[target])]
        return [pair for word in links.get(target, []) for pair in used_rooms(word, seen)]

    for path, text in texts.items():
        for found in LINK.finditer(text):
            room = owner.get(found.group(1))
            if room is None:
                continue
            for word in found.group(2).split():
                for target, used in used_rooms(word, set()):
                    if used not in allowed[room]:
                        via = "" if target == word else f" through {word}"
                        problems.append(f"{path}:{line_of(text, found.start())}: {room} links {target} "
                                        f"(room {used}){via}, which it does not build on")
        room = room_of(os.path.dirname(path), rooms)
        if room is None:
            continue
        for found in SOURCE_PATH.finditer(text):
            source = found.group(1)
            used = room_of(source, rooms)
            if used is None:
                problems.append(f"{path}:{line_of(text, found.start())}: {room} compiles {source}, "
                                f"which belongs to no room")
            elif used not in allowed[room]:
                problems.append(f"{path}:{line_of(text, found.start())}: {room} compiles {source} "
                                f"(room {used}), which it does not build on")


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rooms = read_rooms(tree)
    allowed = reachable(rooms)
    tops = {room.split("/")[0] for room in rooms}
    problems = []
    check_includes(tree, rooms, allowed, tops, problems)
    check_links(tree, rooms, allowed, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} crossing(s) against the rooms of STYLE.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
