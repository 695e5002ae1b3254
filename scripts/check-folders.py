#!/usr/bin/env python3
"""Checks that includes between folders point down the floors.

Reads every #include "…" under Vantorel/ and VantorelCore/, resolved as the compiler does (the
including file's folder, then Vantorel/, then VantorelCore/), and fails when an include runs up a
floor, when two folders include each other, when the sub-folders of one folder include each other
in a cycle, when the rooms of a folder in ROOM_ORDER include up their order or differ from the
table, when the core includes the application, when a folder is missing from the tables, when a
folder of Vantorel/ or VantorelCore/ is missing from the map (docs/ARCHITECTURE.md) or the map
names one that is gone, or when a screen includes the database's headers.

    python3 scripts/check-folders.py [checkout]
"""
import os
import re
import sys

# Floors of Vantorel/, top to bottom. A folder includes its own floor and those below; two folders
# of one floor never include each other. app/ with its sub-folders counts as one folder: the top.
APP_FLOORS = [
    ['app'],
    ['screens'],
    ['window'],
    ['state'],
    ['engines'],
    ['project'],
    ['keys'],
    ['diagnostics'],
    ['ui', 'platform'],
    ['log'],
    ['services', 'records'],
]

# Floors of VantorelCore/, top to bottom; the core never includes Vantorel/.
CORE_FLOORS = [
    ['teams'],
    ['import', 'assistant', 'export', 'playbook'],
    ['package'],
    ['container'],
    ['database'],
    ['plays', 'playlist', 'movie', 'account', 'vision'],
    ['court'],
    ['geometry'],
    ['records', 'support'],
]

# Folders that hold only sub-folders: one per screen, one per engine.
NO_LOOSE_FILES = {('Vantorel', 'screens'), ('Vantorel', 'engines')}

# Folders whose sub-folders must not include each other in a cycle (the folder's own files count
# as one more member). Every folder but app/ qualifies.
CYCLE_FREE_EXCEPT = {'Vantorel/app'}

# Folders one floor deeper (the rooms of an engine or a screen) whose rooms have an order, top to
# bottom ('.': the folder's own files): a room includes its own and those below it, never one
# above, so they include each other in no cycle either. Every room of such a folder is named here.
ROOM_ORDER = {
    'Vantorel/engines/annotation': ['.', 'kinds', 'cutout', 'base', 'raster'],
    'Vantorel/screens/playback': ['.', 'table'],
    # The drawing screens place the toolbars; the toolbars reach the screens through callbacks.
    'Vantorel/screens/annotation': ['.', 'toolbars'],
}

LIBRARIES = ['Vantorel', 'VantorelCore']

# The map of every folder; each library's section lists its folders as "- `folder/sub/` — …".
MAP = 'docs/ARCHITECTURE.md'
MAP_SECTIONS = {'Vantorel': '## Folders of Vantorel/', 'VantorelCore': '## Folders of VantorelCore/'}
MAP_ENTRY = re.compile(r'^- `([^`]+)/`')

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
DATABASE_NAME = re.compile(r'\bDatabaseManager\b')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    floors = {'Vantorel': {}, 'VantorelCore': {}}
    for library, table in (('Vantorel', APP_FLOORS), ('VantorelCore', CORE_FLOORS)):
        for number, folders in enumerate(table, 1):
            for folder in folders:
                floors[library][folder] = number

    files = {}
    for library in LIBRARIES:
        base = os.path.join(root, library)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if not d.startswith('.')]
            for name in filenames:
                if name.endswith(('.h', '.cpp', '.hpp', '.inl')):
                    files[os.path.relpath(os.path.join(dirpath, name), root)] = None
    known = set(files)

    def resolve(path, name):
        for base in (os.path.dirname(path), 'Vantorel', 'VantorelCore'):
            candidate = os.path.normpath(os.path.join(base, name))
            if candidate in known:
                return candidate
        return None

    errors = []
    missing = set()
    edges = {}  # (library, from folder, to folder) -> [(file, line, target)]
    sub_edges = {}  # folder where two paths part -> {(from room, to room): [(file, line, target)]}

    def place(path):
        parts = path.split('/')
        library = parts[0]
        if len(parts) < 3:
            return library, None, None
        folder = parts[1]
        sub = parts[2] if len(parts) > 3 else '.'
        return library, folder, sub

    for path in sorted(files):
        library, folder, sub = place(path)
        if folder is None:
            errors.append(f"{path}:1: a loose file of {library}/: it belongs in a folder")
            continue
        if folder not in floors[library]:
            missing.add((library, folder))
            continue
        if sub == '.' and (library, folder) in NO_LOOSE_FILES:
            errors.append(f"{path}:1: a loose file of {library}/{folder}/: it belongs in a sub-folder")
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                if folder == 'screens' and DATABASE_NAME.search(line):
                    errors.append(f"{path}:{number}: names DatabaseManager in a screen: hold the stores "
                                  f"the window hands it (ProjectContext's momentStore(), noteStore(), …)")
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(path, match.group(1))
                if target is None:
                    continue
                to_library, to_folder, to_sub = place(target)
                if to_library != library:
                    if library == 'VantorelCore':
                        errors.append(f"{path}:{number}: includes {target} (the application) from the core")
                    elif folder == 'screens' and to_library == 'VantorelCore' and to_folder == 'database':
                        # Screens reach storage through their engines' stores.
                        errors.append(f"{path}:{number}: includes {target} from a screen: reach the database "
                                      f"through an engine (engines/tagging's MomentStore, the screen's manager)")
                    continue
                if to_folder is None or to_folder not in floors[library]:
                    continue
                if to_folder == folder:
                    parted = rooms_of(path, target)
                    if parted:
                        group, room, to_room = parted
                        sub_edges.setdefault(group, {}).setdefault((room, to_room), []).append((path, number, target))
                    continue
                mine, theirs = floors[library][folder], floors[library][to_folder]
                if theirs < mine:
                    errors.append(f"{path}:{number}: includes {target} (floor {theirs}) from floor {mine}")
                elif theirs == mine:
                    edges.setdefault((library, folder, to_folder), []).append((path, number, target))

    for (library, folder) in sorted(missing):
        errors.append(f"{library}/{folder}/: a folder missing from the floors in scripts/check-folders.py")

    errors.extend(check_map(root))

    for library in LIBRARIES:
        graph = {(a, b): found for (lib, a, b), found in edges.items() if lib == library}
        for component in cycles(graph):
            names = ', '.join(f"{library}/{f}/" for f in sorted(component))
            for (a, b), found in sorted(graph.items()):
                if a in component and b in component:
                    for path, number, target in found:
                        errors.append(f"{path}:{number}: includes {target} (floor {floors[library][b]}) "
                                      f"from floor {floors[library][a]}: {names} include each other")

    for group in sorted(ROOM_ORDER):
        errors.extend(check_room_order(root, group, sub_edges.get(group, {})))

    for group, graph in sorted(sub_edges.items()):
        if any(group == free or group.startswith(free + '/') for free in CYCLE_FREE_EXCEPT):
            continue
        # Deeper than a folder's own sub-folders, only the folders whose rooms have an order.
        if group.count('/') > 1 and group not in ROOM_ORDER:
            continue
        folder = group.split('/', 1)[1]
        for component in cycles(graph):
            names = ', '.join(f"{folder}/{s}" if s != '.' else f"{folder}/ (loose files)" for s in sorted(component))
            for (a, b), found in sorted(graph.items()):
                if a in component and b in component:
                    for path, number, target in found:
                        errors.append(f"{path}:{number}: includes {target}: a cycle between {names}")

    for error in errors:
        print(error)
    if errors:
        print(f"check-folders: {len(errors)} against the floors or the map (see the tables at the top of scripts/check-folders.py and {MAP})", file=sys.stderr)
        return 1
    return 0


def check_map(root):
    """Every folder of the two libraries has its line in the map, and every line a folder."""
    try:
        with open(os.path.join(root, MAP), encoding='utf-8') as text:
            lines = text.read().splitlines()
    except OSError:
        return [f"{MAP}:1: the map of the folders is missing"]
    errors = []
    for library in LIBRARIES:
        heading = MAP_SECTIONS[library]
        named = {}
        inside = False
        for number, line in enumerate(lines, 1):
            if line.startswith('## '):
                inside = line.strip() == heading
                continue
            match = MAP_ENTRY.match(line) if inside else None
            if match:
                named[match.group(1)] = number
        if not named:
            errors.append(f"{MAP}:1: no section \"{heading}\" listing the folders of {library}/")
            continue
        present = set()
        base = os.path.join(root, library)
        for dirpath, dirnames, _ in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
            for name in dirnames:
                present.add(os.path.relpath(os.path.join(dirpath, name), base).replace(os.sep, '/'))
        for folder in sorted(present - set(named)):
            errors.append(f"{library}/{folder}/: a folder missing from the map: add its line "
                          f"(\"- `{folder}/` — what it holds · entry type · what drives it\") under "
                          f"\"{heading}\" in {MAP}")
        for folder in sorted(set(named) - present):
            errors.append(f"{MAP}:{named[folder]}: names {library}/{folder}/, which does not exist")
    return errors


def rooms_of(path, target):
    """The folder in which the folders of `path` and `target` part, and the room (sub-folder) of
    each in it, '.' for the folder's own files; None when both lie in one folder."""
    a, b = path.split('/')[:-1], target.split('/')[:-1]
    n = 0
    while n < len(a) and n < len(b) and a[n] == b[n]:
        n += 1
    if n == len(a) == len(b):
        return None
    return '/'.join(a[:n]), a[n] if n < len(a) else '.', b[n] if n < len(b) else '.'


def check_room_order(root, group, graph):
    """A folder whose rooms have an order in ROOM_ORDER includes only down that order, and the
    table names each of its rooms."""
    order = ROOM_ORDER.get(group)
    if order is None:
        return []
    errors = []
    present = {'.'} | {d for d in os.listdir(os.path.join(root, group))
                       if os.path.isdir(os.path.join(root, group, d)) and not d.startswith('.')}
    for room in sorted(present - set(order)):
        errors.append(f"{group}/{room}/: a room missing from ROOM_ORDER in scripts/check-folders.py")
    for room in sorted(set(order) - present):
        errors.append(f"{group}/{room}/: ROOM_ORDER in scripts/check-folders.py names a room that is gone")
    rank = {room: number for number, room in enumerate(order)}
    for (a, b), found in sorted(graph.items()):
        if a in rank and b in rank and rank[b] < rank[a]:
            for path, number, target in found:
                errors.append(f"{path}:{number}: includes {target}, a room above this one "
                              f"(the rooms of {group}/, top to bottom: {', '.join(order)})")
    return errors


def cycles(graph):
    """Strongly connected components of more than one member."""
    successors = {}
    for a, b in graph:
        successors.setdefault(a, set()).add(b)
        successors.setdefault(b, set())
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in successors[node]:
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            component = set()
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.add(other)
                if other == node:
                    break
            if len(component) > 1:
                found.append(component)

    for node in sorted(successors):
        if node not in index:
            visit(node)
    return found


if __name__ == '__main__':
    sys.exit(main())
