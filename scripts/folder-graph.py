#!/usr/bin/env python3
"""Prints the folder dependency graph of the sources and fails if it has a cycle.

A folder depends on another when one of its files includes a file of the other (quoted
includes only: system and third-party headers are not ours). Folders are the directories
that hold the files, so engine/render and engine/physics are separate nodes, as are
app and app/Constants. A cycle means two folders can only be built and understood
together, which defeats the layering the CMake libraries enforce.

Usage: folder-graph.py [--root DIR] [--quiet] [FOLDER ...]
Exit status: 0 without a cycle, 1 with one (each cycle is named on stderr), 2 on bad input.
"""
import argparse
import os
import re
import sys

DEFAULT_FOLDERS = ["engine", "Managers", "app", "game", "presentation", "services",
                   "stages", "util"]
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
# Build tools and generated test doubles are not part of the layered code.
EXCLUDED_PARTS = {"Tools", "java"}


def source_files(root, folders):
    for top in folders:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            print(f"folder-graph: no folder {top!r} under {root}", file=sys.stderr)
            sys.exit(2)
        for directory, subdirs, files in os.walk(base):
            subdirs[:] = sorted(d for d in subdirs if d not in EXCLUDED_PARTS)
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def resolve(root, including, target):
    """The repository-relative path an include names, or None if it is not ours."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    from_root = os.path.normpath(target)
    if os.path.isfile(os.path.join(root, from_root)):
        return from_root
    return None


def folder_of(path):
    return os.path.dirname(path).replace(os.sep, "/")


def build_graph(root, folders):
    graph = {}
    evidence = {}
    for path in source_files(root, folders):
        source_folder = folder_of(path)
        graph.setdefault(source_folder, set())
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as error:
            print(f"folder-graph: cannot read {path}: {error}", file=sys.stderr)
            sys.exit(2)
        for target in INCLUDE.findall(text):
            resolved = resolve(root, path, target)
            if resolved is None:
                continue
            target_folder = folder_of(resolved)
            if target_folder == source_folder:
                continue
            graph[source_folder].add(target_folder)
            evidence.setdefault((source_folder, target_folder), f"{path} includes {target}")
    return graph, evidence


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; components of more than one folder are cycles."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return components


def a_cycle(graph, component):
    """One concrete cycle through the component's first folder (breadth-first, shortest)."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child not in previous:
                previous[child] = node
                queue.append(child)
    return component + [start]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="repository root (default: the script's parent folder)")
    parser.add_argument("--quiet", action="store_true", help="print only the cycles")
    parser.add_argument("folders", nargs="*", default=DEFAULT_FOLDERS,
                        help="top folders to read (default: %(default)s)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    graph, evidence = build_graph(root, args.folders)
    if not args.quiet:
        for folder in sorted(graph):
            print(f"{folder} -> {', '.join(sorted(graph[folder])) or '(nothing)'}")

    components = strongly_connected(graph)
    for component in components:
        cycle = a_cycle(graph, component)
        print(f"folder-graph: cycle: {' -> '.join(cycle)}", file=sys.stderr)
        for source, target in zip(cycle, cycle[1:]):
            print(f"  {source} -> {target}: {evidence[(source, target)]}", file=sys.stderr)
        if len(component) > len(cycle) - 1:
            print(f"  (all folders of this knot: {', '.join(component)})", file=sys.stderr)
    return 1 if components else 0


if __name__ == "__main__":
    sys.exit(main())
