#!/usr/bin/env python3
"""Lists the functions of Vantorel/ and VantorelCore/ that nothing outside the tests calls.

Finds every function defined in the two libraries (universal-ctags), then looks for its name
anywhere else in their sources, comments and strings left out: a name that appears only where
functions of that name are declared or defined is uncalled. It reads text, not the compiler's
view, so it errs towards "called": two functions of one name count as called when either is, and
a function reached only through a Qt string connection counts as uncalled. Overrides,
constructors, destructors, operators, signals and main are never listed.

    python3 scripts/check-uncalled.py [checkout]              fails on one missing from the list
    python3 scripts/check-uncalled.py --list [checkout]       prints them all, in the list's form
    python3 scripts/check-uncalled.py --removable [checkout]  prints the listed ones that may go

The list, scripts/uncalled-functions.txt, holds those known today ("scope::name", one a line,
"#" comments; after the file, " — " and the reason it stays). A function not on it fails the
check, so that a new one is seen: call it, keep it, or delete it. A reason says which of these
the function is:

    kept: <the behaviour it is> (<why nothing calls it yet>)   an operation of the system's
        behaviour: a library operation the core offers its clients, or one that awaits its screen.
        It is never removable, and the check fails when it is no longer defined: give it back, or
        take its line out together with the behaviour itself.
    a seam: <what the tests do with it>                         kept while the tests need it.
    to wire: <where it belongs>                                 awaits its caller.

Any other reason is read as "to wire". --removable prints the entries of that kind and of seams,
never a kept one.
"""
import json
import os
import re
import subprocess
import sys

LIBRARIES = ['Vantorel', 'VantorelCore']
SOURCES = ('.h', '.cpp', '.hpp', '.inl')
ALLOW_LIST = 'scripts/uncalled-functions.txt'
IDENTIFIER = re.compile(r'[A-Za-z_]\w*')
# Comments, then string and character literals (raw strings are rare enough to read as code).
STRIPPED = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# Called by the language or a library, never by name: main, moc's, JSON coding, hashing, ranges.
NEVER_LISTED = {'main', 'qt_metacall', 'qt_metacast', 'metaObject', 'from_json', 'to_json', 'qHash', 'begin',
                'end', 'swap', 'hash'}


def source_files(root):
    for library in LIBRARIES:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, library)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
            for name in sorted(filenames):
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def tags(root, files):
    """Function definitions and prototypes, as ctags reads them."""
    command = ['ctags', '--output-format=json', '--languages=C++', '--map-C++=+.h', '--kinds-C++=fp',
               '--fields=+nKSe', '--fields-C++=+{properties}', '-f', '-', '-L', '-']
    try:
        run = subprocess.run(command, cwd=root, input='\n'.join(files), capture_output=True, text=True, check=True)
    except FileNotFoundError:
        sys.exit("check-uncalled: needs universal-ctags (apt-get install universal-ctags)")
    for line in run.stdout.splitlines():
        if line.startswith('{'):
            yield json.loads(line)


def blank_out(text):
    """The text with comments and literals replaced by spaces, lines kept where they were."""
    return STRIPPED.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)


def scan(root):
    """The uncalled functions as (entry, file), and every function defined, as entries."""
    files = list(source_files(root))
    definitions = {}  # name -> [(file, line, scope)]
    ignored = set()   # names of overrides, signals …: called from outside our text
    places = set()    # (name, file, line) where a function of that name is declared or defined
    for tag in tags(root, files):
        name, kind = tag['name'], tag.get('kind')
        if name.startswith('__anon') or not IDENTIFIER.fullmatch(name):
            continue
        places.add((name, tag['path'], tag['line']))
        properties = tag.get('properties', '')
        # ctags names an anonymous namespace after the file's contents; the list must not.
        scope = re.sub(r'__anon\w+', '(anonymous)', tag.get('scope', ''))
        if 'override' in properties or 'final' in properties or name in NEVER_LISTED:
            ignored.add(name)
        if scope and scope.split('::')[-1] == name:  # a constructor
            ignored.add(name)
        if kind == 'function':
            definitions.setdefault(name, []).append((tag['path'], tag['line'], scope))

    uses = {}
    for path in files:
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            code = blank_out(text.read())
        in_signals = False
        for number, line in enumerate(code.splitlines(), 1):
            stripped = line.strip()
            if re.match(r'(signals|Q_SIGNALS)\s*:', stripped):
                in_signals = True
            elif re.match(r'(public|protected|private)\b.*:', stripped):
                in_signals = False
            for match in IDENTIFIER.finditer(line):
                name = match.group(0)
                if name not in definitions:
                    continue
                if in_signals:
                    ignored.add(name)
                if (name, path, number) in places:
                    continue
                uses[name] = uses.get(name, 0) + 1

    found = []
    everything = set()
    for name, defined in definitions.items():
        for path, _, scope in defined:
            entry = f"{scope + '::' if scope else ''}{name}"
            everything.add(entry)
            if name not in ignored and not uses.get(name):
                found.append((entry, path))
    return sorted(set(found)), everything


KEPT = 'kept:'
SEAM = ('a seam', 'seams:')


def reason_of(comment):
    """The reason of a list line's comment: what follows its file and " — "."""
    return comment.split('\u2014', 1)[1].strip() if '\u2014' in comment else comment.strip()


def category(reason):
    if reason.startswith(KEPT):
        return 'kept'
    if reason.startswith(SEAM):
        return 'seam'
    return 'to wire'


def read_list(root):
    """entry -> (reason, line number) of the list."""
    known = {}
    with open(os.path.join(root, ALLOW_LIST), encoding='utf-8') as text:
        for number, line in enumerate(text, 1):
            entry, _, comment = line.partition('#')
            entry = entry.strip()
            if entry:
                known[entry] = (reason_of(comment), number)
    return known


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = os.path.abspath(arguments[0] if arguments else os.path.join(os.path.dirname(__file__), '..'))
    found, defined = scan(root)
    known = read_list(root)
    if '--list' in sys.argv:
        # A function already listed keeps its reason.
        print('\n'.join(f"{entry}  # {path}" + (f" \u2014 {known[entry][0]}" if entry in known and known[entry][0] else '')
                        for entry, path in found))
        return 0
    if '--removable' in sys.argv:
        for entry, path in found:
            reason = known.get(entry, ('', 0))[0]
            if entry in known and category(reason) != 'kept':
                print(f"{entry}  # {path} \u2014 {reason}")
        return 0
    failures = 0
    for entry, path in found:
        if entry not in known:
            failures += 1
            print(f"{path}: {entry}: nothing outside the tests calls it (call it, delete it, or list it in {ALLOW_LIST} "
                  f"with why it stays)")
    for entry, (reason, number) in sorted(known.items(), key=lambda item: item[1][1]):
        if category(reason) != 'kept':
            continue
        if not reason[len(KEPT):].strip():
            failures += 1
            print(f"{ALLOW_LIST}:{number}: {entry}: kept, but its line does not say for what behaviour")
        elif entry not in defined:
            failures += 1
            print(f"{ALLOW_LIST}:{number}: {entry}: kept ({reason[len(KEPT):].strip()}), but no longer defined: "
                  f"give it back, or take its line out together with the behaviour itself")
    if failures:
        print(f"check-uncalled: {failures} problems with {ALLOW_LIST}", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
